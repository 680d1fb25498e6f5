// No clicks: a pause, a resume, a seek and a volume change move the gain over a short ramp,
// never by a step; and a resume at the position last reported continues at the exact sample
// where the stream was heard to stop.
#include "sound_test_support.h"

namespace gyrola::test {
namespace {

constexpr int kRate = kLowToneRate;

class SoundRampTest : public SoundTest {
  protected:
    void SetUp() override { Boot(SoundTestHost::Output::Clock, true, kRate); }
};

TEST_F(SoundRampTest, PauseResumeSeekAndVolumeChangeMakeNoStep) {
    FSOUND_STREAM* stream = OpenLowTone();
    const std::size_t start = host_->heardFrames();
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    Run(1003);
    // What the player does to pause and resume, then a seek and two volume steps.
    const int resumeMs = FSOUND_Stream_GetTime(stream);
    FSOUND_Stream_Stop(stream);
    const std::size_t paused = host_->heardFrames();
    Run(300);
    EXPECT_EQ(Rms(paused + kRate * kRampMs / 1000, host_->heardFrames()), 0);
    FSOUND_Stream_SetTime(stream, resumeMs);
    FSOUND_Stream_Play(FSOUND_FREE, stream);
    Run(407);
    FSOUND_Stream_SetTime(stream, 2222);
    Run(301);
    FSOUND_SetVolume(channel, 50);
    Run(203);
    FSOUND_SetVolume(channel, 255);
    Run(500);
    EXPECT_LE(LargestStep(host_->heard(), start), LowToneStepLimit());
    EXPECT_GT(LargestStep(host_->heard(), start), LowToneOwnStep() * 0.9);  // the tone was heard
}

TEST_F(SoundRampTest, ResumeAtTheReportedTimeContinuesAtTheExactSample) {
    // Heard without a pause...
    FSOUND_STREAM* stream = OpenLowTone();
    std::size_t start = host_->heardFrames();
    FSOUND_Stream_Play(FSOUND_FREE, stream);
    Run(3000);
    auto whole = host_->heard();
    whole.erase(whole.begin(), whole.begin() + 2 * static_cast<long>(start));
    FSOUND_Stream_Stop(stream);
    FSOUND_Stream_Close(stream);

    // ...and paused at a frame between two milliseconds, then resumed as the player does.
    stream = OpenLowTone();
    Run(100);
    start = host_->heardFrames();
    FSOUND_Stream_Play(FSOUND_FREE, stream);
    Run(1001);
    const std::size_t stoppedAt = host_->heardFrames() - start;  // 44,144 frames: 1,000.99 ms
    const int resumeMs = FSOUND_Stream_GetTime(stream);
    EXPECT_EQ(resumeMs, 1000);
    FSOUND_Stream_Stop(stream);
    Run(500);
    FSOUND_Stream_SetTime(stream, resumeMs);
    const std::size_t resumedAt = host_->heardFrames();
    FSOUND_Stream_Play(FSOUND_FREE, stream);
    Run(1000);
    const auto heard = host_->heard();
    // After the ramp up, every sample is the one that followed the stop (to the decoder's last
    // bit on ARM, whose decoder is not bit-identical after a seek).
    const std::size_t ramp = kRate * kRampMs / 1000;
    for (std::size_t i = ramp; i < 20000; ++i) {
        ASSERT_LE(std::abs(heard[2 * (resumedAt + i)] - whole[2 * (stoppedAt + i)]),
                  kDecoderLastBits)
            << i;
    }
}

}  // namespace
}  // namespace gyrola::test
