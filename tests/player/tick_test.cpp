// The one-second tick: its steps in their order, the idle fall-back of the volume and seek
// views, and scanning through the track while BACK or FORWARD is held.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/input.h"
#include "display_off.h"
#include "face_reference.h"
#include "nav/views.h"
#include "player_device.h"
#include "playing_stream.h"
#include "sound/test_hooks.h"
#include "support/temp_dir.h"

namespace gyrola::test {
namespace {

class TickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(player.Start());
        // Ticks come only when a test sends them.
        KillTimer(g_app.hwndMain, IDT_TICK);
        g_app.tickTimer = 0;
    }

    void Tick() {
        SendMessageW(g_app.hwndMain, WM_TIMER, IDT_TICK, 0);
        player.Pump();
    }

    void Key(UINT vk) {
        device::input::Key(vk);
        player.Pump();
    }

    void ShowView(ViewState view) {
        ShowNowPlaying();
        g_app.viewState = view;
        player.Pump();
    }

    static int StreamMs() { return FSOUND_Stream_GetTime(g_app.stream); }

    PlayerDevice player;
};

TEST_F(TickTest, ATickThatCommitsASeekDoesNothingElse) {
    PlayLongTrack(player, 100);
    ShowView(VIEW_SEEK);
    g_app.positionSec = 150;
    g_app.seekPending = true;
    g_app.idleTicks = 2;  // one more idle tick would end the seek view
    g_app.holdTicks = 2;  // a scanning step would count this down
    Tick();
    EXPECT_FALSE(g_app.seekPending);
    EXPECT_EQ(g_app.resumeMs, 150000);
    EXPECT_GE(StreamMs(), 150000);
    EXPECT_LT(StreamMs(), 151000);
    EXPECT_EQ(g_app.viewState, VIEW_SEEK);
    EXPECT_EQ(g_app.idleTicks, 0);
    EXPECT_EQ(g_app.holdTicks, 2);
}

TEST_F(TickTest, VolumeAndSeekViewsFallBackAfterIdleTicks) {
    struct Case {
        ViewState view;
        int ticks;  // the idle tick that ends the view
    };
    for (const Case& c : {Case{VIEW_VOLUME, 2}, Case{VIEW_SEEK, 3}}) {
        SCOPED_TRACE(c.view);
        ShowView(c.view);
        g_app.idleTicks = 0;
        for (int i = 1; i < c.ticks; ++i) {
            Tick();
            EXPECT_EQ(g_app.viewState, c.view) << "tick " << i;
            EXPECT_EQ(g_app.idleTicks, i);
        }
        Tick();
        EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
        EXPECT_EQ(g_app.idleTicks, 0);
    }

    // An up or down key is activity: the count starts again.
    ShowView(VIEW_VOLUME);
    g_app.volume = 50;
    Tick();
    Key(VK_UP);
    Tick();
    EXPECT_EQ(g_app.viewState, VIEW_VOLUME);
    Tick();
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);

    // The now-playing view and the list count no idle ticks.
    for (ViewState view : {VIEW_NOW_PLAYING, VIEW_LIST}) {
        g_app.viewState = view;
        g_app.idleTicks = 0;
        Tick();
        EXPECT_EQ(g_app.idleTicks, 0);
    }
}

TEST_F(TickTest, TheLivePositionFollowsAPlayingStreamInTheNowPlayingAndSeekViews) {
    PlayLongTrack(player, 100);
    struct Case {
        ViewState view;
        BOOL paused;
        bool follows;
    };
    const Case cases[] = {
        {VIEW_NOW_PLAYING, FALSE, true}, {VIEW_SEEK, FALSE, true},
        {VIEW_VOLUME, FALSE, false},     {VIEW_LIST, FALSE, false},
        {VIEW_NOW_PLAYING, TRUE, false},
    };
    FSOUND_Stream_SetTime(g_app.stream, 200000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << (c.paused ? " paused" : ""));
        g_app.viewState = c.view;
        g_app.paused = c.paused;
        g_app.idleTicks = 0;
        g_app.positionSec = 7;
        Tick();
        EXPECT_EQ(g_app.positionSec, c.follows ? 200 : 7);
    }
}

TEST_F(TickTest, StatusEveryFifthTickAndNothingWhileTheDisplayIsOff) {
    g_app.statusTicks = 0;
    for (int i = 1; i <= 5; ++i) {
        Tick();
        EXPECT_EQ(g_app.statusTicks, i % 5);
    }
    ShowView(VIEW_VOLUME);
    g_app.idleTicks = 5;
    g_app.statusTicks = 3;
    SwitchDisplayOff();
    Tick();
    EXPECT_EQ(g_app.statusTicks, 3);
    EXPECT_EQ(g_app.viewState, VIEW_VOLUME);
    EXPECT_EQ(g_app.idleTicks, 5);
}

TEST_F(TickTest, EveryTickTakesAFileFailureAlsoWithTheDisplayOff) {
    PlayLongTrack(player, 100);
    ShowView(VIEW_NOW_PLAYING);
    SwitchDisplayOff();
    ASSERT_TRUE(device::sound::FailStreamFile(g_app.stream));
    Tick();
    // The tick asked for it (and reopened the track), so the failure is no longer pending.
    EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
}

// A pen held on BACK or FORWARD, run as a script on the headless host: the script's `wait`
// passes while the tick handler scans, and its `up` ends the scan.
class ScanTest : public ::testing::Test {
  protected:
    void Boot(const std::string& script) {
        std::filesystem::path file = scripts_.path() / "hold.txt";
        std::ofstream(file) << script;
        player_.emplace([&](device::Options& options) { options.script = file; });
        ASSERT_TRUE(player_->Start());
    }

    // Runs WinMain's loop until the script is over, noting each new play position shown.
    void Run() {
        device::Clock& clock = player_->device().clock;
        int listener = clock.AddAdvanceListener([this](std::uint64_t, std::uint64_t) {
            if (positions.empty() || positions.back() != g_app.positionSec) {
                positions.push_back(g_app.positionSec);
            }
        });
        startMs = clock.Now();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        endMs = clock.Now();
        clock.RemoveAdvanceListener(listener);
    }

    static int StreamMs() { return FSOUND_Stream_GetTime(g_app.stream); }

    TempDir scripts_;
    std::optional<PlayerDevice> player_;
    std::vector<int> positions;
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
};

TEST_F(ScanTest, HoldingForwardJumpsFiveThenFifteenThenThirtySecondsUpToTheEnd) {
    Boot("down 200 140\nwait 6000\nup 210 150\n");
    PlayLongTrack(*player_, 100);
    ASSERT_EQ(g_app.trackLengthSec, LONG_TRACK_SEC);
    ShowNowPlaying();
    Run();

    // The first tick comes a second after the pen-down, with the stream at 101 s; a jump every
    // 200 ms from then on.
    const std::vector<int> want = {100, 106, 111, 116, 121, 136, 151, 166, 181, 211, 241, 271,
                                   301, 331, 361, 391, 421, 451, 481, 511, 541, 571, 600};
    EXPECT_EQ(positions, want);
    EXPECT_EQ(g_app.positionSec, LONG_TRACK_SEC);
    EXPECT_EQ(g_app.resumeMs, LONG_TRACK_SEC * 1000);
    EXPECT_EQ(endMs - startMs, 6000u);
    // The scan took the pen-up: the pen-up handling never ran, so no button fired.
    EXPECT_EQ(g_app.anchorPoint.x, 200);
    EXPECT_EQ(g_app.anchorPoint.y, 140);
    EXPECT_EQ(FaceDiff(player_->device().screen, ExpectedFace()), "");
}

TEST_F(ScanTest, HoldingBackStopsAtTheStartWhileTheMusicPlaysOn) {
    Boot("down 40 140\nwait 2000\nup 40 140\n");
    PlayLongTrack(*player_, 3);
    ShowNowPlaying();
    Run();

    EXPECT_EQ(positions, (std::vector<int>{3, 0}));
    EXPECT_EQ(g_app.resumeMs, 0);
    // Set to 0 at each jump, the stream played the 200 ms pause after the last one.
    EXPECT_NEAR(StreamMs(), 200, 30);
    EXPECT_EQ(FaceDiff(player_->device().screen, ExpectedFace()), "");
}

TEST_F(ScanTest, HoldingWithNoTrackWaitsForThePenAndMovesNothing) {
    Boot("down 200 140\nwait 3000\nup 210 150\n");
    g_app.positionSec = 42;
    g_app.resumeMs = 42000;
    Run();

    EXPECT_EQ(g_app.positionSec, 42);
    EXPECT_EQ(g_app.resumeMs, 42000);
    EXPECT_EQ(endMs - startMs, 3000u);
    EXPECT_EQ(g_app.anchorPoint.x, 200);  // the scan took the pen-up
    EXPECT_EQ(FaceDiff(player_->device().screen, ExpectedFace()), "");
}

}  // namespace
}  // namespace gyrola::test
