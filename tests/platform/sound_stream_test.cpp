// Streams on the headless output: lengths, the position of what is heard, stopping and
// resuming, seeking, volume and channels.
#include <algorithm>

#include "sound_test_support.h"
#include "support/fixture_once.h"
#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"

namespace gyrola::test {
namespace {

constexpr int kRate = kPlayerMixRate;  // the test output's
constexpr double kToneRms = 11006;     // the half-scale tone as the encoder leaves it
constexpr int kFrameMs = 27;           // one MPEG layer III frame at 44.1 kHz, rounded up

// Silence for five seconds, then the tone for five: where sound starts shows where a seek
// landed.
const std::filesystem::path& StepFile() {
    static const std::filesystem::path path =
        FixtureOnce("sound", "step.mp3", [](const std::filesystem::path& file) {
            fixtures::Mp3Spec spec;
            auto samples = fixtures::Synthesize(spec);
            std::fill(samples.begin(), samples.begin() + samples.size() / 2, std::int16_t{0});
            fixtures::EncodeMp3({44100, 2, samples}, file, spec.lameArgs);
        });
    return path;
}

class SoundStreamTest : public SoundTest {
  protected:
    // The first frame, from `from` on, where the heard sound is as loud as the tone.
    std::optional<std::size_t> Onset(std::size_t from) const {
        const std::size_t window = kRate / 200;
        const auto heard = host_->heard();
        for (std::size_t at = from; at + window <= heard.size() / 2; at += window / 4) {
            if (LeftRms(heard, at, at + window) > kToneRms / 2) return at;
        }
        return std::nullopt;
    }
    static std::size_t Frames(int ms) { return static_cast<std::size_t>(ms) * kRate / 1000; }
};

TEST_F(SoundStreamTest, LengthsAreExactForEveryRateAndLayout) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"exact_59999ms_48k", 59999}, {"cbr_44k_stereo", 10000}, {"vbr_44k_stereo", 10000},
        {"cbr_22k_mono", 10000},      {"cbr_32k_stereo", 10000}, {"cbr_48k_stereo", 10000},
        {"big_picture", 5000},
    };
    for (const auto& [name, ms] : cases) {
        FSOUND_STREAM* stream = OpenFixture(name);
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_EQ(FSOUND_Stream_GetLengthMs(stream), ms) << name;
        FSOUND_Stream_Close(stream);
    }
    // Without an encoder header the length is counted, encoder delay and padding included.
    FSOUND_STREAM* plain = OpenFixture("no_xing");
    ASSERT_NE(plain, nullptr);
    EXPECT_GE(FSOUND_Stream_GetLengthMs(plain), 10000);
    EXPECT_LE(FSOUND_Stream_GetLengthMs(plain), 10000 + 3 * kFrameMs);
}

TEST_F(SoundStreamTest, TimeIsWhatHasBeenHeardAndPlayingToTheEndStopsThere) {
    FSOUND_STREAM* stream = OpenFixture("exact_59999ms_48k");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FSOUND_Stream_GetTime(stream), 0);
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_EQ(FSOUND_Stream_GetTime(stream), 0);  // nothing heard yet
    const std::size_t start = host_->heardFrames();
    Run(1500);
    EXPECT_NEAR(FSOUND_Stream_GetTime(stream), 1500, 1);
    EXPECT_NEAR(Rms(start, host_->heardFrames()), kToneRms, kToneRms * 0.02);
    Run(60000);
    EXPECT_EQ(FSOUND_Stream_GetTime(stream), 59999);
    // Everything played, exactly once, then silence.
    EXPECT_NEAR(Rms(start + Frames(59900), start + Frames(59990)), kToneRms, kToneRms * 0.05);
    EXPECT_LT(Rms(start + Frames(60010), host_->heardFrames()), 1);
    // Played again after its end, it starts from the beginning.
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Run(100);
    EXPECT_NEAR(FSOUND_Stream_GetTime(stream), 100, 1);
}

TEST_F(SoundStreamTest, StopKeepsThePositionAndPlayContinuesThere) {
    FSOUND_STREAM* stream = OpenFixture("exact_59999ms_48k");
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Run(1000);
    ASSERT_TRUE(FSOUND_Stream_Stop(stream));
    const int stoppedAt = FSOUND_Stream_GetTime(stream);
    EXPECT_NEAR(stoppedAt, 1000, 1);
    const std::size_t quiet = host_->heardFrames();
    Run(500);
    EXPECT_EQ(FSOUND_Stream_GetTime(stream), stoppedAt);
    EXPECT_EQ(Rms(quiet + Frames(kRampMs), host_->heardFrames()), 0);  // after its ramp down
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Run(500);
    EXPECT_NEAR(FSOUND_Stream_GetTime(stream), stoppedAt + 500, 1);
    // Stopping a stopped stream changes nothing.
    EXPECT_TRUE(FSOUND_Stream_Stop(stream));
    EXPECT_TRUE(FSOUND_Stream_Stop(stream));
    EXPECT_NEAR(FSOUND_Stream_GetTime(stream), stoppedAt + 500, 1);
}

TEST_F(SoundStreamTest, SetTimeReadsBackToTheMillisecondAndIsClampedToTheLength) {
    FSOUND_STREAM* stream = OpenFixture("exact_59999ms_48k");
    for (int ms : {43456, 1, 59998, 0, 12345}) {
        ASSERT_TRUE(FSOUND_Stream_SetTime(stream, ms));
        EXPECT_EQ(FSOUND_Stream_GetTime(stream), ms);
    }
    ASSERT_TRUE(FSOUND_Stream_SetTime(stream, 90000));
    EXPECT_EQ(FSOUND_Stream_GetTime(stream), 59999);
}

TEST_F(SoundStreamTest, SeeksLandWithinOneFrameWhetherStoppedOrPlaying) {
    FSOUND_STREAM* stream =
        FSOUND_Stream_Open(Place(StepFile(), "step.mp3").c_str(), kPlayerStreamMode, 0, 0);
    ASSERT_NE(stream, nullptr);
    // Stopped: the next Play starts 100 ms before the tone.
    ASSERT_TRUE(FSOUND_Stream_SetTime(stream, 4900));
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    std::size_t from = host_->heardFrames();
    Run(400);
    auto onset = Onset(from);
    ASSERT_TRUE(onset);
    EXPECT_NEAR(double(*onset - from), double(Frames(100)), double(Frames(kFrameMs)));
    // Playing, back into the silence and forward again.
    Run(600);
    ASSERT_TRUE(FSOUND_Stream_SetTime(stream, 1000));
    EXPECT_EQ(FSOUND_Stream_GetTime(stream), 1000);
    from = host_->heardFrames();
    Run(300);
    EXPECT_LT(Rms(from + Frames(kRampMs), host_->heardFrames()), 300);
    ASSERT_TRUE(FSOUND_Stream_SetTime(stream, 4750));
    from = host_->heardFrames();
    Run(500);
    onset = Onset(from);
    ASSERT_TRUE(onset);
    EXPECT_NEAR(double(*onset - from), double(Frames(250)), double(Frames(kFrameMs)));
    // The new place is heard after the old one's ramp down.
    EXPECT_NEAR(FSOUND_Stream_GetTime(stream), 5250 - kRampMs, 1);
}

TEST_F(SoundStreamTest, VolumeScalesTheAmplitudeLinearlyAndStaysWithTheChannel) {
    FSOUND_STREAM* stream = OpenFixture("cbr_44k_stereo");
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_EQ(channel, 0);
    std::vector<double> levels;
    for (int volume : {255, 127, 0, 255}) {
        ASSERT_TRUE(FSOUND_SetVolume(channel, volume));
        const std::size_t from = host_->heardFrames();
        Run(500);
        levels.push_back(Rms(from + Frames(100), host_->heardFrames()));
    }
    EXPECT_NEAR(levels[0], kToneRms, kToneRms * 0.02);
    EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.005);
    EXPECT_EQ(levels[2], 0);
    EXPECT_NEAR(levels[3], levels[0], levels[0] * 0.002);
    // The channel keeps its volume for the next stream played on it.
    ASSERT_TRUE(FSOUND_SetVolume(channel, 127));
    FSOUND_Stream_Stop(stream);
    FSOUND_Stream_Close(stream);
    stream = OpenFixture("cbr_48k_stereo");
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), channel);
    const std::size_t from = host_->heardFrames();
    Run(500);
    EXPECT_NEAR(Rms(from + Frames(100), host_->heardFrames()), levels[1], levels[1] * 0.02);
}

TEST_F(SoundStreamTest, StreamsTakeFreeChannelsAndAnAskedChannelIsTakenOver) {
    Boot(SoundTestHost::Output::Clock, /*init=*/false);
    ASSERT_TRUE(FSOUND_Init(kRate, 3, 2));
    std::vector<FSOUND_STREAM*> streams;
    for (int i = 0; i < 4; ++i) streams.push_back(OpenFixture("cbr_44k_stereo"));
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, streams[0]), 0);
    EXPECT_EQ(FSOUND_Stream_Play(2, streams[1]), 2);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, streams[2]), 1);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, streams[3]), -1);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_CHANNEL_ALLOC);
    // Playing a playing stream keeps it going where it is, on the first free channel.
    Run(300);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, streams[0]), 0);
    EXPECT_NEAR(FSOUND_Stream_GetTime(streams[0]), 300, 1);
    // Asking for a busy channel stops the stream that played there.
    EXPECT_EQ(FSOUND_Stream_Play(0, streams[3]), 0);
    Run(200);
    EXPECT_NEAR(FSOUND_Stream_GetTime(streams[0]), 300, 1);
    EXPECT_NEAR(FSOUND_Stream_GetTime(streams[3]), 200, 1);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, streams[0]), -1);
    FSOUND_Stream_Stop(streams[2]);
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, streams[0]), 1);
}

}  // namespace
}  // namespace gyrola::test
