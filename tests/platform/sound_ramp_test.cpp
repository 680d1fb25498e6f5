// No clicks: a pause, a resume, a seek and a volume change move the gain over a short ramp,
// never by a step; and a resume at the position last reported continues at the exact sample
// where the stream was heard to stop.
#include "sound_test_support.h"
#include "tools/audio/fixtures.h"

namespace gyrola::test {
namespace {

constexpr int kRate = 44100;
constexpr double kToneHz = 100;
constexpr double kAmplitude = 16384;  // the fixture's half scale

// A low tone, so that its own steps are small beside a click's.
const std::filesystem::path& LowTone() {
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures" / "low_tone.mp3";
        if (!std::filesystem::exists(file)) {
            const auto partial = file.string() + ".partial";
            fixtures::MakeMp3(
                partial,
                {.frames = 5 * kRate, .lameArgs = {"-b", "256", "--cbr"}, .toneHz = kToneHz});
            std::filesystem::rename(partial, file);
        }
        return file;
    }();
    return path;
}

class SoundRampTest : public SoundTest {
  protected:
    void SetUp() override { Boot(SoundTestHost::Output::Clock, true, kRate); }

    FSOUND_STREAM* OpenLowTone() {
        return FSOUND_Stream_Open(Place(LowTone(), "low.mp3").c_str(), kPlayerStreamMode, 0, 0);
    }

    // The largest step between two neighbouring samples of the left channel from `from` on.
    std::int32_t LargestStep(std::size_t from) const {
        const auto heard = host_->heard();
        std::int32_t largest = 0;
        for (std::size_t i = from + 1; i < heard.size() / 2; ++i) {
            largest = std::max(largest, std::abs(heard[2 * i] - heard[2 * i - 2]));
        }
        return largest;
    }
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
    // The tone's own steepest step, the ramp's slope over 5 ms, and the dither's two steps.
    const double toneStep = kAmplitude * 2 * 3.14159265 * kToneHz / kRate;
    const double rampSlope = kAmplitude / (kRate * kRampMs / 1000.0);
    EXPECT_LE(LargestStep(start), toneStep + rampSlope + 4);
    EXPECT_GT(LargestStep(start), toneStep * 0.9);  // the tone was heard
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
    // After the ramp up, every sample is the one that followed the stop.
    const std::size_t ramp = kRate * kRampMs / 1000;
    for (std::size_t i = ramp; i < 20000; ++i) {
        ASSERT_EQ(heard[2 * (resumedAt + i)], whole[2 * (stoppedAt + i)]) << i;
    }
}

}  // namespace
}  // namespace gyrola::test
