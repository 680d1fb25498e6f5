// The decoder on its own: tags and junk skipped without reading them, exact lengths, sample-
// exact seeks, damaged data played through, and a window of a larger file.
#include <gtest/gtest.h>

#include <fstream>

#include "sound/decoder.h"
#include "support/read_file.h"
#include "support/test_device.h"
#include "tools/audio/fixtures.h"

namespace gyrola::device::sound {
namespace {

const std::map<std::string, std::filesystem::path>& Fixtures() {
    static const auto set =
        fixtures::MakeStandardSet(std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures");
    return set;
}

std::unique_ptr<Decoder> OpenFile(const std::filesystem::path& path, std::int64_t offset = 0,
                                  std::int64_t length = 0) {
    FMOD_ERRORS error = FMOD_ERR_NONE;
    auto source = FileSource::Open(path, offset, length, error);
    if (!source) return nullptr;
    return OpenDecoder(std::move(*source), Formats::kAll, error);
}

std::vector<float> ReadAll(Decoder& decoder) {
    std::vector<float> all;
    for (auto frame = decoder.Decode(); !frame.empty(); frame = decoder.Decode()) {
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

TEST(SoundDecoderTest, LargePictureTagIsSkippedWithoutBeingRead) {
    auto decoder = OpenFile(Fixtures().at("big_picture"));
    ASSERT_NE(decoder, nullptr);
    EXPECT_LT(decoder->bytesRead(), 64 * 1024);
    EXPECT_EQ(decoder->length(), 5 * 44100);
    EXPECT_EQ(ReadAll(*decoder).size(), 2u * 5 * 44100);
}

TEST(SoundDecoderTest, DecodesExactlyTheEncodedFramesAndSeeksToTheSample) {
    auto decoder = OpenFile(Fixtures().at("vbr_44k_stereo"));
    ASSERT_NE(decoder, nullptr);
    const auto all = ReadAll(*decoder);
    ASSERT_EQ(all.size(), 2u * 441000);
    EXPECT_TRUE(decoder->ended());
    EXPECT_FALSE(decoder->fileFailed());
    for (std::int64_t frame : {300000, 1, 440999, 123457}) {
        ASSERT_TRUE(decoder->Seek(frame));
        const auto block = decoder->Decode();
        ASSERT_FALSE(block.empty()) << frame;
        ASSERT_LE(block.size(), all.size() - 2 * frame) << frame;
        for (std::size_t i = 0; i < std::min<std::size_t>(block.size(), 64); ++i) {
            ASSERT_NEAR(block[i], all[2 * frame + i], 1e-4) << frame << " + " << i / 2;
        }
    }
}

TEST(SoundDecoderTest, LeadingJunkIsSkippedAndAWindowOfAFileIsAStream) {
    test::TempDir dir;
    const std::string music = test::ReadFile(Fixtures().at("cbr_22k_mono"));
    const std::string junkBefore(5000, 'x'), junkAfter(3000, 'y');
    const auto path = dir.path() / "packed.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << junkBefore;
        out.write(music.data(), std::streamsize(music.size()));
        out << junkAfter;
    }

    auto junk = OpenFile(path);
    ASSERT_NE(junk, nullptr);
    EXPECT_EQ(junk->rate(), 22050);
    EXPECT_NEAR(double(ReadAll(*junk).size() / 2), 220500, 1152 * 2);

    auto window = OpenFile(path, 5000, std::int64_t(music.size()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->length(), 220500);
    EXPECT_EQ(ReadAll(*window).size(), 2u * 220500);
}

// A file whose encoder header describes another: two files joined, one cut short, and headers
// whose frame count lies. The header's byte count or frame count disagrees with the file, so
// the frames are counted, and the length told is the length that plays.
TEST(SoundDecoderTest, AHeaderThatDisagreesWithTheFileIsNotTrusted) {
    test::TempDir dir;
    const auto make = [&](const std::string& name, double seconds, double hz) {
        const auto path = dir.path() / name;
        fixtures::MakeMp3(path,
                          {.frames = static_cast<std::int64_t>(seconds * 44100), .toneHz = hz});
        return test::ReadFile(path);
    };
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const auto path = dir.path() / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    };
    auto joined = make("a.mp3", 4, 440);
    const auto second = make("b.mp3", 4, 660);
    joined.insert(joined.end(), second.begin(), second.end());
    auto cut = make("six.mp3", 6, 550);
    cut.resize(cut.size() * 25 / 60);
    // Headers whose frame count lies while their byte count is right: half the frames of a
    // constant bit rate, and of a variable one a single frame or 2^32 - 1.
    const auto withFrames = [](std::string bytes, std::uint32_t frames) {
        std::size_t at = bytes.find("Info");
        if (at == std::string::npos || at > 4096) at = bytes.find("Xing");
        EXPECT_LT(at, 4096u);
        EXPECT_TRUE(bytes[at + 7] & 1) << "the header has a frame count";
        for (int i = 0; i < 4; ++i) bytes[at + 8 + i] = static_cast<char>(frames >> (24 - 8 * i));
        return bytes;
    };
    const auto frameCount = [](const std::string& bytes) {
        std::size_t at = bytes.find("Info");
        if (at == std::string::npos || at > 4096) at = bytes.find("Xing");
        std::uint32_t frames = 0;
        for (int i = 0; i < 4; ++i) frames = (frames << 8) | std::uint8_t(bytes[at + 8 + i]);
        return frames;
    };
    const auto constant = make("constant.mp3", 4, 440);
    const auto path = dir.path() / "variable.mp3";
    fixtures::MakeMp3(path, {.frames = 4 * 44100, .lameArgs = {"-V", "4"}, .toneHz = 440});
    const auto variable = test::ReadFile(path);
    ASSERT_NE(variable.find("Xing"), std::string::npos);
    const std::vector<std::pair<std::filesystem::path, double>> cases = {
        {write("joined.mp3", joined), 8.0},
        {write("cut.mp3", cut), 2.5},
        {write("half.mp3", withFrames(constant, frameCount(constant) / 2)), 4.0},
        {write("one.mp3", withFrames(variable, 1)), 4.0},
        {write("most.mp3", withFrames(variable, 0xFFFFFFFF)), 4.0}};
    for (const auto& [path, seconds] : cases) {
        SCOPED_TRACE(path.filename().string());
        auto decoder = OpenFile(path);
        ASSERT_NE(decoder, nullptr);
        const std::int64_t length = decoder->length();
        EXPECT_EQ(std::int64_t(ReadAll(*decoder).size() / 2), length);
        // Within two MPEG frames and the encoder's delay and padding of what played.
        EXPECT_NEAR(double(length) / 44100, seconds, 0.1);
    }
    // A header that matches its file is trusted: nothing is counted, and the length is exact.
    auto whole = OpenFile(dir.path() / "six.mp3");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->length(), 6 * 44100);
    EXPECT_LT(whole->bytesRead(), 64 * 1024);
}

TEST(SoundDecoderTest, DamagedFramesAreSkippedNotFatal) {
    auto damaged = OpenFile(Fixtures().at("damaged"));
    ASSERT_NE(damaged, nullptr);
    const auto all = ReadAll(*damaged);
    EXPECT_NEAR(double(all.size() / 2), 441000, 4 * 1152);
    EXPECT_FALSE(damaged->fileFailed());
    for (float v : all) ASSERT_LE(std::abs(v), 1.5f);
}

}  // namespace
}  // namespace gyrola::device::sound
