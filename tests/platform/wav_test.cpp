#include "host/wav_writer.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/wav_reader.h"

namespace gyrola::device {
namespace {

TEST(WavTest, HeaderDescribesTheSamplesAfterEveryAppend) {
    test::TempDir dir;
    const auto file = dir.path() / "out.wav";
    WavWriter wav(file, 22050, 2);
    ASSERT_TRUE(wav.ok()) << wav.error();

    auto empty = test::ReadWav(file);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->riffSize, 36u);
    EXPECT_EQ(empty->dataSize, 0u);

    const std::vector<std::int16_t> first = {1, -1, 32767, -32768};
    const std::vector<std::int16_t> second = {258, -258};
    ASSERT_TRUE(wav.Append(first));
    ASSERT_TRUE(wav.Append(second));
    // Read while the writer is still open: a run that dies here leaves this file.
    const auto read = test::ReadWav(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, 1);
    EXPECT_EQ(read->channels, 2);
    EXPECT_EQ(read->rate, 22050);
    EXPECT_EQ(read->byteRate, 22050 * 4);
    EXPECT_EQ(read->blockAlign, 4);
    EXPECT_EQ(read->bits, 16);
    EXPECT_EQ(read->dataSize, 12u);
    EXPECT_EQ(read->riffSize, 36u + 12u);
    EXPECT_EQ(read->samples, (std::vector<std::int16_t>{1, -1, 32767, -32768, 258, -258}));
    EXPECT_EQ(wav.dataBytes(), 12u);
}

TEST(WavTest, FailuresAreReportedOnceAndStopTheWriting) {
    test::TempDir dir;
    WavWriter missing(dir.path() / "no-such-folder" / "out.wav", 44100, 2);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("no-such-folder/out.wav"), std::string::npos);
    EXPECT_FALSE(missing.Append(std::vector<std::int16_t>{1, 2}));

    WavWriter full("/dev/full", 44100, 2);
    EXPECT_FALSE(full.ok());
    EXPECT_NE(full.error().find("/dev/full"), std::string::npos) << full.error();
}

}  // namespace
}  // namespace gyrola::device
