/*
 * Checks the tag and WAV writers of the audio tools. The tag tests compare bytes at fixed offsets
 * in the returned vectors, while the WAV test writes a generated tone to a temporary folder and
 * reads it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_device.h"
#include "tools/audio/id3_writer.h"
#include "tools/audio/synth.h"
#include "tools/audio/wav.h"

namespace gyrola::fixtures {
namespace {

TEST(AudioToolsTest, Id3v23TagHasSyncsafeSizeAndTextFrames) {
    const auto tag = Id3v23Tag({"Hello", "Caf\xC3\xA9", "\xE6\x97\xA5", ""});
    ASSERT_GE(tag.size(), 10u);
    EXPECT_EQ(std::string(tag.begin(), tag.begin() + 3), "ID3");
    EXPECT_EQ(tag[3], 3);
    // Syncsafe numbers hold seven bits per byte, so 02 01 means 2 * 128 + 1 = 257. The stored size
    // leaves out the ten header bytes.
    const std::size_t size = (tag[6] << 21) | (tag[7] << 14) | (tag[8] << 7) | tag[9];
    EXPECT_EQ(size + 10, tag.size());
    for (int i = 6; i < 10; ++i) EXPECT_LT(tag[i], 0x80);
    // TIT2: 4-byte id, 4-byte size 6, flags, Latin-1 encoding byte, "Hello".
    const std::vector<std::uint8_t> title = {'T', 'I', 'T', '2', 0,   0,   0,   6,
                                             0,   0,   0,   'H', 'e', 'l', 'l', 'o'};
    EXPECT_TRUE(std::equal(title.begin(), title.end(), tag.begin() + 10));
    // "Café" fits Latin-1 (é = 0xE9); the CJK album needs UTF-16 with a byte-order mark.
    const std::vector<std::uint8_t> artist = {'T', 'P', 'E', '1', 0,   0,   0,   5,
                                              0,   0,   0,   'C', 'a', 'f', 0xE9};
    EXPECT_TRUE(std::equal(artist.begin(), artist.end(), tag.begin() + 10 + title.size()));
    // The size 5 counts the encoding byte, the two mark bytes and U+65E5 with its low byte first.
    const std::vector<std::uint8_t> album = {'T', 'A', 'L', 'B',  0,    0,    0,   5,
                                             0,   0,   1,   0xFF, 0xFE, 0xE5, 0x65};
    EXPECT_TRUE(
        std::equal(album.begin(), album.end(), tag.begin() + 10 + title.size() + artist.size()));
}

TEST(AudioToolsTest, Id3v1TagFieldsArePaddedToThirtyBytes) {
    const auto tag = Id3v1Tag({"Song", std::string(40, 'x'), "LP", ""});
    ASSERT_EQ(tag.size(), 128u);
    EXPECT_EQ(std::string(tag.begin(), tag.begin() + 7), "TAGSong");
    EXPECT_EQ(tag[7], 0);
    // The artist field covers bytes 33 to 62; the 40 characters must be cut to 30 so that the
    // album still starts at 63.
    EXPECT_EQ(std::string(tag.begin() + 33, tag.begin() + 63), std::string(30, 'x'));
    EXPECT_EQ(std::string(tag.begin() + 63, tag.begin() + 65), "LP");
}

TEST(AudioToolsTest, WavRoundTripKeepsEverySample) {
    test::TempDir dir;
    const Pcm tone = Tone(22050, 2, 1000, 440.0, 0.5);
    WriteWav(dir.path() / "t.wav", tone);
    const Pcm back = ReadWav(dir.path() / "t.wav");
    EXPECT_EQ(back.rate, 22050);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samples, tone.samples);
    // Half of full scale is about 16384; the tolerance allows for rounding and for samples that
    // miss the exact peak.
    EXPECT_NEAR(*std::max_element(tone.samples.begin(), tone.samples.end()), 16384, 2);
}

}  // namespace
}  // namespace gyrola::fixtures
