// A stream's file that can no longer be read: reported once, the stream falls silent and
// stays where it was, and no end arrives for it; reopening works as soon as the file is back.
#include <fstream>

#include "sound/test_hooks.h"
#include "sound_test_support.h"

namespace gyrola::test {
namespace {

class SoundFileTest : public SoundTest {
  protected:
    static signed char CountEnd(FSOUND_STREAM*, void*, int, void* count) {
        ++*static_cast<int*>(count);
        return 1;
    }

    // The 10 s fixture, playing, with its ends counted in `ends`.
    FSOUND_STREAM* PlayCountingEnds(int& ends) {
        FSOUND_STREAM* stream = OpenFixture("cbr_44k_stereo");
        if (!stream) return nullptr;
        FSOUND_Stream_SetEndCallback(stream, &CountEnd, &ends);
        EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
        return stream;
    }
};

TEST_F(SoundFileTest, FileCutUnderAPlayingStreamIsReportedOnce) {
    int ends = 0;
    FSOUND_STREAM* stream = PlayCountingEnds(ends);
    ASSERT_NE(stream, nullptr);
    Run(1000);
    EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
    std::filesystem::resize_file(device_->storage() / "cbr_44k_stereo.mp3", 1000);
    Run(1000);
    EXPECT_TRUE(FSOUND_File_HasFatalErrorOccurred());
    EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
    const int at = FSOUND_Stream_GetTime(stream);
    EXPECT_LE(at, 2000);
    const std::size_t from = host_->heardFrames();
    Run(15000);
    EXPECT_EQ(FSOUND_Stream_GetTime(stream), at);
    EXPECT_LT(Rms(from + 2205, host_->heardFrames()), 1);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
    EXPECT_TRUE(FSOUND_Stream_Stop(stream));
    EXPECT_TRUE(FSOUND_Stream_Close(stream));
}

// A file removed from its folder, or replaced by another under its name, while it plays is
// still the open file: it plays to its end.
TEST_F(SoundFileTest, FileRemovedOrReplacedUnderAPlayingStreamPlaysToItsEnd) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        int ends = 0;
        FSOUND_STREAM* stream = PlayCountingEnds(ends);
        ASSERT_NE(stream, nullptr);
        Run(1000);
        const auto file = device_->storage() / "cbr_44k_stereo.mp3";
        std::filesystem::remove(file);
        if (replaced) std::ofstream(file) << "another file now";
        Run(11000);
        EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(FSOUND_Stream_Close(stream));
    }
}

TEST_F(SoundFileTest, FailureOfAPausedStreamIsReportedAndReopeningResumes) {
    FSOUND_STREAM* stream = OpenFixture("cbr_44k_stereo");
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Run(2000);
    FSOUND_Stream_Stop(stream);
    ASSERT_TRUE(device::sound::FailStreamFile(stream));
    EXPECT_TRUE(FSOUND_File_HasFatalErrorOccurred());
    EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
    EXPECT_FALSE(device::sound::FailStreamFile(nullptr));
    // What the player does: close, open the same file again and go on where it was.
    const int resumeMs = FSOUND_Stream_GetTime(stream);
    EXPECT_NEAR(resumeMs, 2000, 1);
    FSOUND_Stream_Close(stream);
    stream = OpenFixture("cbr_44k_stereo");
    ASSERT_NE(stream, nullptr);
    FSOUND_Stream_SetTime(stream, resumeMs);
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Run(1000);
    EXPECT_NEAR(FSOUND_Stream_GetTime(stream), resumeMs + 1000, 1);
    EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
    // The next failure is reported again.
    ASSERT_TRUE(device::sound::FailStreamFile(stream));
    Run(100);
    EXPECT_TRUE(FSOUND_File_HasFatalErrorOccurred());
    EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
}

}  // namespace
}  // namespace gyrola::test
