// Pause and resume as a person hears them: read back from the WAV output of the headless
// device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "playback_helpers.h"
#include "support/temp_dir.h"

namespace gyrola::test {
namespace {

class StreamWavTest : public PlaybackTest {
  protected:
    void SetUp() override { Boot(out.path() / "heard.wav"); }

    /// What was heard, once the player is gone: the left channel, one sample per frame.
    std::vector<int> Heard() {
        player.reset();
        const auto wav = ReadWav(out.path() / "heard.wav");
        EXPECT_TRUE(wav);
        EXPECT_EQ(wav->rate, kFixtureRate);
        std::vector<int> left;
        for (std::size_t i = 0; wav && i + 1 < wav->samples.size(); i += 2) {
            left.push_back(wav->samples[i]);
        }
        return left;
    }

    static std::size_t Frame(std::uint64_t ms) { return ms * kFixtureRate / 1000; }

    TempDir out;
};

// The first frame at or after `from` louder than a whisper; the end when there is none.
std::size_t Onset(const std::vector<int>& heard, std::size_t from) {
    while (from < heard.size() && std::abs(heard[from]) < 1500) ++from;
    return from;
}

// Sign changes of the samples in [from, to): twice the tone's frequency per second.
int Crossings(const std::vector<int>& heard, std::size_t from, std::size_t to) {
    int count = 0;
    for (std::size_t i = from + 1; i < to && i < heard.size(); ++i) {
        count += (heard[i - 1] < 0) != (heard[i] < 0);
    }
    return count;
}

TEST_F(StreamWavTest, APausedStartIsSilentUntilResumedFromItsFirstSample) {
    Choose(u"Alpha");
    Run(1200);
    TogglePause();
    const std::uint64_t paused = Now();
    NextTrack();  // Bravo, opened paused
    Run(1000);
    const std::uint64_t resumed = Now();
    TogglePause();
    EXPECT_EQ(StreamMs(), 0);
    Run(1000);
    EXPECT_EQ(StreamMs(), 1000);

    const auto heard = Heard();
    // Silent while paused (after its 5 ms ramp down); the tone rises from its first sample (0)
    // past a whisper at the next.
    EXPECT_NEAR(double(Onset(heard, Frame(paused + 6))), double(Frame(resumed)), 2);
    // Bravo's 440 Hz tone from the start: 880 sign changes a second.
    EXPECT_NEAR(Crossings(heard, Frame(resumed), Frame(resumed + 500)), 440, 2);
}

TEST_F(StreamWavTest, PauseAt83456MsResumesThere) {
    Menu();
    Choose(u"Long\t>");
    Choose(u"Marks");
    const std::uint64_t started = Now();
    // The library tells whole milliseconds, truncated: 83,456 ms have played a little later.
    Advance(83'457);
    TogglePause();
    ASSERT_EQ(g_app.resumeMs, 83'456);
    Run(2000);
    const std::uint64_t resumed = Now();
    TogglePause();
    Run(1000);

    const auto heard = Heard();
    // The first mark was heard before the pause, the second only after it, 100 ms after the
    // resume, as it lies 100 ms after the paused position.
    const std::size_t first = Onset(heard, 0);
    EXPECT_NEAR(double(first), double(Frame(started + kFirstMarkMs)), Frame(5));
    const std::size_t second = Onset(heard, first + Frame(100));
    EXPECT_NEAR(double(second), double(Frame(resumed + kSecondMarkMs - 83'456)), Frame(5));
}

}  // namespace
}  // namespace gyrola::test
