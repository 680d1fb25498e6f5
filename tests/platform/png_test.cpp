/*
 * Checks that WritePng stores an Image as an 8-bit RGB file and that VisibleImage gives the
 * picture a Screen shows with its power on or off. Files are written into a TempDir and read back
 * through ReadPng or libpng, so the format is judged from outside the writer. Failed writes are
 * judged by the false result, the error text and what is left on disk.
 */
#include "host/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace gyrola::device {
namespace {

TEST(PngTest, RoundTripKeepsEveryPixel) {
    test::TempDir dir;
    Image image{5, 3, {}};
    // * binds tighter than ^, so odd pixels have red and blue inverted: i = 1 gives 0x010203 ^
    // 0xFF00FF = 0xFE02FC.
    for (int i = 0; i < 15; ++i) image.pixels.push_back(0x010203u * i ^ 0xFF00FFu * (i % 2));
    image.pixels[0] = 0x000000;
    image.pixels[14] = 0xFFFFFF;
    std::string error;
    ASSERT_TRUE(WritePng(dir.path() / "a.png", image, error)) << error;
    const auto back = test::ReadPng(dir.path() / "a.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->pixels, image.pixels);
}

TEST(PngTest, IsEightBitRgbWithoutAlpha) {
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(WritePng(dir.path() / "a.png", Image{2, 2, {1, 2, 3, 4}}, error));
    png_image png{};
    // libpng wants the struct zeroed and its version set before a read begins.
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (dir.path() / "a.png").c_str()));
    EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    png_image_free(&png);
}

TEST(PngTest, VisibleImageIsBlackWhileThePowerIsOff) {
    Screen screen(3, 2);
    std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
    EXPECT_EQ(VisibleImage(screen).pixels, screen.pixels);
    screen.powerOn = false;
    const Image dark = VisibleImage(screen);
    EXPECT_EQ(dark.width, 3);
    EXPECT_EQ(dark.height, 2);
    EXPECT_EQ(dark.pixels, std::vector<std::uint32_t>(6, 0u));
}

TEST(PngTest, FailuresNameTheFileAndLeaveNoPartialFile) {
    test::TempDir dir;
    std::string error;
    const auto missing = dir.path() / "no-such-folder" / "a.png";
    EXPECT_FALSE(WritePng(missing, Image{1, 1, {0}}, error));
    EXPECT_EQ(error.rfind("cannot write " + missing.string() + ": ", 0), 0u) << error;

    // Four pixels are promised and one is given, so the size check must refuse the image.
    EXPECT_FALSE(WritePng(dir.path() / "b.png", Image{2, 2, {0}}, error));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.png"));

    // A write that fails midway: the existing device file is left alone, not replaced.
    EXPECT_FALSE(WritePng("/dev/full", Image{4, 4, std::vector<std::uint32_t>(16)}, error));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(PngTest, OverwritesAnExistingFile) {
    test::TempDir dir;
    const auto file = dir.path() / "a.png";
    // The unnamed stream closes at the end of this statement, so the old bytes are on disk before
    // WritePng runs.
    std::ofstream(file) << "old contents";
    std::string error;
    ASSERT_TRUE(WritePng(file, Image{1, 1, {0xABCDEF}}, error)) << error;
    EXPECT_EQ(test::ReadPng(file)->pixels, std::vector<std::uint32_t>{0xABCDEF});
}

}  // namespace
}  // namespace gyrola::device
