/*
 * Checks a writer that builds a 16-bit WAV under a temporary path beside its target and puts it in
 * place at Commit. The bytes are read back from the disk by a separate reader, so a header that
 * lags behind the samples shows up. One test follows a run to its Commit, one drops the writer
 * before it, and one gives it targets it must refuse.
 */
#include "host/wav_writer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "support/wav_reader.h"

namespace gyrola::device {
namespace {

TEST(WavTest, HeaderDescribesTheSamplesAfterEveryAppend) {
    test::TempDir dir;
    const auto file = dir.path() / "out.wav";
    WavWriter wav(file, 22050, 2);
    ASSERT_TRUE(wav.ok()) << wav.error();
    const auto writing = wav.writingPath();
    EXPECT_EQ(writing.parent_path(), dir.path()) << "beside the file, so that a rename is atomic";

    // The header is complete before any sample: the RIFF size leaves out its own 8 bytes of id and
    // size, so 44 - 8 = 36.
    auto empty = test::ReadWav(writing);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->riffSize, 36u);
    EXPECT_EQ(empty->dataSize, 0u);

    // Both ends of the 16-bit range, and 258 = 0x0102, which would read back as 513 with its bytes
    // swapped.
    const std::vector<std::int16_t> first = {1, -1, 32767, -32768};
    const std::vector<std::int16_t> second = {258, -258};
    ASSERT_TRUE(wav.Append(first));
    ASSERT_TRUE(wav.Append(second));
    // Read while the writer is still open: a run that dies here leaves this file.
    for (const auto& path : {writing, file}) {
        // Commit runs between the two passes, so the same checks hold for the temporary file and
        // then for the finished one.
        if (path == file) {
            ASSERT_TRUE(wav.Commit()) << wav.error();
        }
        const auto read = test::ReadWav(path);
        ASSERT_TRUE(read) << path;
        EXPECT_EQ(read->format, 1);
        EXPECT_EQ(read->channels, 2);
        EXPECT_EQ(read->rate, 22050);
        // A frame is 2 channels of 2 bytes, hence 4; the six samples make 12 bytes of data.
        EXPECT_EQ(read->byteRate, 22050 * 4);
        EXPECT_EQ(read->blockAlign, 4);
        EXPECT_EQ(read->bits, 16);
        EXPECT_EQ(read->dataSize, 12u);
        EXPECT_EQ(read->riffSize, 36u + 12u);
        EXPECT_EQ(read->samples, (std::vector<std::int16_t>{1, -1, 32767, -32768, 258, -258}));
    }
    EXPECT_EQ(wav.dataBytes(), 12u);
    EXPECT_FALSE(std::filesystem::exists(writing));
}

TEST(WavTest, AWriterNotCommittedLeavesThePreviousFileAsItWas) {
    test::TempDir dir;
    const auto file = dir.path() / "out.wav";
    std::ofstream(file) << "previous";
    {
        // The inner block ends the writer's life before the folder is looked at.
        WavWriter wav(file, 44100, 2);
        ASSERT_TRUE(wav.Append(std::vector<std::int16_t>(1000, 5)));
    }
    EXPECT_EQ(std::filesystem::file_size(file), 8u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "and no temporary file behind";
}

TEST(WavTest, FailuresAreReportedOnceAndStopTheWriting) {
    test::TempDir dir;
    WavWriter missing(dir.path() / "no-such-folder" / "out.wav", 44100, 2);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("no-such-folder/out.wav"), std::string::npos);
    EXPECT_FALSE(missing.Append(std::vector<std::int16_t>{1, 2}));
    EXPECT_FALSE(missing.Commit());

    // A folder in the file's place is not replaced.
    std::filesystem::create_directory(dir.path() / "taken.wav");
    WavWriter taken(dir.path() / "taken.wav", 44100, 2);
    EXPECT_FALSE(taken.ok());
    EXPECT_NE(taken.error().find("taken.wav"), std::string::npos) << taken.error();
    EXPECT_FALSE(taken.Commit());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "taken.wav"));

    // A device is written as it is, never replaced.
    WavWriter full("/dev/full", 44100, 2);
    EXPECT_FALSE(full.ok());
    EXPECT_NE(full.error().find("/dev/full"), std::string::npos) << full.error();
    EXPECT_FALSE(std::filesystem::is_regular_file("/dev/full"));
}

}  // namespace
}  // namespace gyrola::device
