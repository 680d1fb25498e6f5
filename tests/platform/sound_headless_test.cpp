// The library on the real headless host: the WAV file of --audio-out holds exactly what a
// person would have heard, start to end, and the idle device runs to the end of the track.
#include "sound_test_support.h"
#include "support/wav_reader.h"

namespace gyrola::test {
namespace {

TEST(SoundHeadlessHostTest, AudioOutHoldsTheTrackFromPlayToEndAndNothingElse) {
    TempDir out;
    const auto wav = out.path() / "heard.wav";
    constexpr int kRate = 44100;  // the headless output's own
    int ends = 0;
    std::size_t startFrame = 0;
    std::uint64_t endMs = 0;
    {
        TestDevice device([&](device::Options& options) { options.audioOut = wav; });
        ASSERT_TRUE(FSOUND_SetBufferSize(200));
        ASSERT_TRUE(FSOUND_Init(kPlayerMixRate, 48, 2));
        std::filesystem::copy_file(SoundFixtures().at("cbr_22k_mono"),
                                   device.storage() / "mono.mp3");
        auto& clock = device.device().clock;
        clock.Sleep(250);
        FSOUND_STREAM* stream = FSOUND_Stream_Open("\\mono.mp3", kPlayerStreamMode, 0, 0);
        ASSERT_NE(stream, nullptr);
        FSOUND_Stream_SetEndCallback(
            stream,
            [](FSOUND_STREAM*, void*, int, void* count) -> signed char {
                ++*static_cast<int*>(count);
                return 1;
            },
            &ends);
        startFrame = 250 * kRate / 1000;
        ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
        // What an idle device does: run to the next deadline, which is the end's notice.
        const auto due = clock.NextDeadline();
        ASSERT_TRUE(due);
        clock.AdvanceTo(*due);
        EXPECT_EQ(ends, 1);
        clock.Sleep(kEndLeadMs);
        EXPECT_EQ(FSOUND_Stream_GetTime(stream), 10000);
        clock.Sleep(500);
        endMs = clock.Now();
    }
    const auto written = ReadWav(wav);
    ASSERT_TRUE(written);
    const auto& samples = written->samples;
    ASSERT_EQ(samples.size() / 2, endMs * kRate / 1000);
    const std::size_t endFrame = startFrame + 10 * kRate;
    EXPECT_EQ(LeftRms(samples, 0, startFrame), 0);
    EXPECT_GT(LeftRms(samples, startFrame, startFrame + 100), 5000);
    EXPECT_GT(LeftRms(samples, endFrame - 100, endFrame), 5000);
    EXPECT_EQ(LeftRms(samples, endFrame, samples.size() / 2), 0);
    // Mono plays the same on both sides, but for each side's own dither.
    for (std::size_t i = startFrame; i < endFrame; i += 997) {
        ASSERT_LE(std::abs(samples[2 * i] - samples[2 * i + 1]), 2) << i;
    }
}

}  // namespace
}  // namespace gyrola::test
