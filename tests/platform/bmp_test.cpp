#include "gdi/bmp.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/bmp_writer.h"

namespace gyrola::test {
namespace {

using device::DecodeBmp;
using device::Image;
using Pixels = std::vector<std::uint32_t>;

constexpr std::uint32_t kR = 0xFF0000, kG = 0x00FF00, kB = 0x0000FF, kW = 0xFFFFFF, kK = 0;

// A 3x2 picture (rows padded to 4 bytes at 8 bits, to 12 at 24 bits).
const Pixels kPicture{kR, kG, kB, kW, kK, kR};
const Pixels kPalette{kK, kR, kG, kB, kW};
const std::vector<std::uint8_t> kIndices{1, 2, 3, 4, 0, 1};

Image Decoded(const std::vector<std::byte>& file) {
    std::optional<Image> image = DecodeBmp(file);
    EXPECT_TRUE(image);
    return image.value_or(Image{});
}

// No picture, or one whose pixels match its size.
bool Consistent(const std::optional<Image>& image) {
    return !image || image->pixels.size() == std::size_t(image->width) * image->height;
}

TEST(BmpTest, PalettePicturesBottomUpTopDownAndWithTheLongHeader) {
    for (const BmpLayout layout :
         {BmpLayout{3, 2}, BmpLayout{3, 2, true}, BmpLayout{3, 2, false, 124}}) {
        const Image image = Decoded(BmpWriter::Palette(layout, kPalette, kIndices));
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, kPicture) << layout.topDown << " " << layout.infoSize;
    }
}

TEST(BmpTest, TwentyFourBitPictures) {
    for (const bool topDown : {false, true}) {
        const Image image = Decoded(BmpWriter::Rgb({3, 2, topDown}, kPicture));
        EXPECT_EQ(image.pixels, kPicture) << topDown;
    }
}

TEST(BmpTest, AShortPaletteAndIndicesBeyondIt) {
    // Two colours in use; index 7 lies beyond them and reads as black.
    const Image image = Decoded(BmpWriter::Palette({2, 1}, {kW, kR}, {1, 7}));
    EXPECT_EQ(image.pixels, (Pixels{kR, kK}));
}

TEST(BmpTest, RunLengthEncodedPictures) {
    const std::vector<std::uint8_t> code{
        3, 1,              // bottom row: three of red
        0, 0,              // end of line
        0, 3, 2, 3, 4, 0,  // top row: literal green, blue, white, padded to even
        0, 1,              // end of picture
    };
    EXPECT_EQ(Decoded(BmpWriter::Rle8({3, 2}, kPalette, code)).pixels,
              (Pixels{kG, kB, kW, kR, kR, kR}));

    // A move skips pixels (they keep colour 0), a run past the edge is cut, and data may end
    // without the end marker.
    const std::vector<std::uint8_t> skipping{0, 2, 1, 1, 9, 2};
    EXPECT_EQ(Decoded(BmpWriter::Rle8({3, 2}, kPalette, skipping)).pixels,
              (Pixels{kK, kG, kG, kK, kK, kK}));

    const std::vector<std::uint8_t> truncated{0, 5, 1, 2};  // a literal of 5 with 2 present
    EXPECT_FALSE(DecodeBmp(BmpWriter::Rle8({3, 2}, kPalette, truncated)));
    EXPECT_FALSE(DecodeBmp(BmpWriter::Rle8({3, 2}, kPalette, {3, 1, 0})));   // half a pair
    EXPECT_FALSE(DecodeBmp(BmpWriter::Rle8({3, 2, true}, kPalette, code)));  // top-down
}

TEST(BmpTest, MalformedFilesAreRefused) {
    const std::vector<std::byte> good = BmpWriter::Palette({3, 2}, kPalette, kIndices);
    ASSERT_TRUE(DecodeBmp(good));
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        int size;
    };
    const Case cases[] = {
        {"not BM", 0, 'X', 1},
        {"core header", 14, 12, 4},
        {"odd header size", 14, 64, 4},
        {"zero width", 18, 0, 4},
        {"negative width", 18, 0xFFFFFFFF, 4},
        {"zero height", 22, 0, 4},
        {"most negative height", 22, 0x80000000, 4},
        {"huge width", 18, 100000, 4},
        {"too many pixels", 18, 16384, 4},
        {"two planes", 26, 2, 2},
        {"4 bits", 28, 4, 2},
        {"32 bits", 28, 32, 2},
        {"RLE4", 30, 2, 4},
        {"bit fields", 30, 3, 4},
        {"257 colours", 46, 257, 4},
        {"palette runs into pixels", 46, 6, 4},
        {"pixels before the headers", 10, 20, 4},
        {"pixels past the end", 10, 0xFFFFFFF0, 4},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> bad = good;
        BmpWriter::Patch(bad, c.offset, c.value, c.size);
        if (std::string_view(c.what) == "too many pixels") BmpWriter::Patch(bad, 22, 16384);
        EXPECT_FALSE(DecodeBmp(bad)) << c.what;
    }
    EXPECT_FALSE(DecodeBmp({}));
    std::vector<std::byte> shortRows = good;
    shortRows.pop_back();  // the last row lacks its padding byte
    EXPECT_FALSE(DecodeBmp(shortRows));
}

TEST(BmpTest, EveryTruncationAndRandomDamageIsHandledSafely) {
    // Run under the sanitizers, this finds any read outside the data.
    const std::vector<std::vector<std::byte>> files{
        BmpWriter::Palette({5, 3}, kPalette, std::vector<std::uint8_t>(15, 2)),
        BmpWriter::Rgb({5, 3, true}, Pixels(15, kG)),
        BmpWriter::Rle8({5, 3}, kPalette, {2, 1, 0, 2, 1, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 1}),
    };
    std::mt19937 random(2024);
    for (const std::vector<std::byte>& file : files) {
        for (std::size_t length = 0; length < file.size(); ++length) {
            EXPECT_TRUE(Consistent(DecodeBmp(std::span(file).first(length))));
        }
        for (int round = 0; round < 2000; ++round) {
            std::vector<std::byte> damaged = file;
            for (int hits = 1 + round % 4; hits > 0; --hits) {
                damaged[random() % damaged.size()] = std::byte(random());
            }
            EXPECT_TRUE(Consistent(DecodeBmp(damaged)));
        }
    }
}

}  // namespace
}  // namespace gyrola::test
