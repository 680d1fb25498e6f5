// A sound server written to ahead: the library writes a second at a time beyond what the server
// renders, so it never runs dry while music plays; a pause, a resume and a volume change are
// written again over what the server holds, heard within the frames it can no longer replace and a
// ramp, without a step.
#include "sound_test_support.h"

namespace gyrola::test {
namespace {

constexpr int kRate = kLowToneRate;
constexpr std::size_t kReplace = kRate * SoundTestHost::kServerReplaceMs / 1000;
constexpr std::size_t kRamp = kRate * kRampMs / 1000;

class SoundServerTest : public SoundTest {
  protected:
    void SetUp() override { Boot(SoundTestHost::Output::Server, true, kRate); }

    // Waits until the server has played `frames` more than it had at `from`.
    void HearUntil(std::size_t from, std::size_t frames) {
        ASSERT_TRUE(WaitFor([&] { return host_->heardFrames() >= from + frames; }));
    }
};

TEST_F(SoundServerTest, IsWrittenAheadInFewPiecesAndNeverRunsDryWhileMusicPlays) {
    FSOUND_STREAM* stream = OpenLowTone();
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    ASSERT_TRUE(WaitFor([&] { return host_->heardFrames() >= 5 * kRate + kRate / 2; }));
    // Five seconds in about a piece per half second, and dry only once the tone has ended.
    EXPECT_LE(host_->writes(), 14);
    for (const std::size_t at : host_->dry()) EXPECT_GE(at, 5 * kRate - kRate / 100);
    EXPECT_GT(Rms(kRate / 10, 49 * kRate / 10), kLowToneAmplitude * 0.6);
    EXPECT_EQ(host_->lateWrites(), 0);
}

TEST_F(SoundServerTest, ChangesAreWrittenOverWhatTheServerHoldsAndHeardAtOnceWithoutAStep) {
    FSOUND_STREAM* stream = OpenLowTone();
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_TRUE(WaitFor([&] { return FSOUND_Stream_GetTime(stream) >= 1000; }));

    // A pause: the server held most of a second of tone, and is silent past what it could not
    // replace and the ramp.
    const int resumeMs = FSOUND_Stream_GetTime(stream);
    const std::size_t paused = host_->heardFrames();
    FSOUND_Stream_Stop(stream);
    const std::size_t quiet = paused + kReplace + kRamp + kRate / 100;
    HearUntil(quiet, kRate / 2);
    EXPECT_EQ(Rms(quiet, quiet + kRate / 2), 0);

    // A resume as the player makes it, then a volume step down: it is heard at the new level
    // as soon.
    FSOUND_Stream_SetTime(stream, resumeMs);
    FSOUND_Stream_Play(FSOUND_FREE, stream);
    HearUntil(host_->heardFrames(), kRate / 2);
    const std::size_t stepped = host_->heardFrames();
    FSOUND_SetVolume(channel, 51);
    const std::size_t settled = stepped + kReplace + kRamp + kRate / 100;
    HearUntil(settled, kRate / 2);
    const double full = kLowToneAmplitude / std::sqrt(2.0);
    EXPECT_NEAR(Rms(settled, settled + kRate / 2), full * 51 / 255, full * 0.03);
    FSOUND_SetVolume(channel, 255);
    HearUntil(host_->heardFrames(), kRate / 2);

    EXPECT_LE(LargestStep(host_->heard(), 0), LowToneStepLimit());
    EXPECT_GT(LargestStep(host_->heard(), 0), LowToneOwnStep() * 0.9);  // the tone was heard
    EXPECT_EQ(host_->lateWrites(), 0);
}

TEST_F(SoundServerTest, AResumeFromThePositionReadAtThePauseRepeatsNothing) {
    // What the server can no longer replace plays on past the position read at the pause: the
    // resume from that position continues where the sound stopped, not where it was read.
    FSOUND_STREAM* stream = OpenLowTone();
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    ASSERT_TRUE(WaitFor([&] { return FSOUND_Stream_GetTime(stream) >= 1000; }));
    const int resumeMs = FSOUND_Stream_GetTime(stream);
    FSOUND_Stream_Stop(stream);
    HearUntil(host_->heardFrames(), kReplace + kRate / 2);
    FSOUND_Stream_SetTime(stream, resumeMs);
    FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_TRUE(WaitFor([&] { return FSOUND_Stream_GetTime(stream) >= 4900; }));
    HearUntil(host_->heardFrames(), kRate / 2);

    // The tone heard from its first frame to its last, less the pause between: all five
    // seconds of it, once, give or take the ramps.
    const std::vector<std::int16_t> heard = host_->heard();
    std::vector<std::size_t> sounding;
    for (std::size_t i = 0; i < heard.size() / 2; ++i) {
        if (heard[2 * i] != 0) sounding.push_back(i);
    }
    ASSERT_FALSE(sounding.empty());
    std::size_t pause = 0;
    for (std::size_t k = 1; k < sounding.size(); ++k) {
        pause = std::max(pause, sounding[k] - sounding[k - 1] - 1);
    }
    const auto toneFrames = static_cast<long>(sounding.back() + 1 - sounding.front() - pause);
    EXPECT_NEAR(toneFrames, 5 * kRate, 2 * kRamp);
}

}  // namespace
}  // namespace gyrola::test
