// The desktop's media controls in the player: each command acts through the operations the
// buttons call, so that screen, sound and settings end as they do by hand, and it keeps the
// player's own rules (a display left off, a held button's scan left whole).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/input.h"
#include "display_off.h"
#include "host/png_writer.h"
#include "playback_helpers.h"
#include "playing_stream.h"
#include "skin/layout.h"

namespace gyrola::test {
namespace {

class RemoteTest : public PlaybackTest {
  protected:
    void Command(short command) {
        device::input::AppCommand(command, FAPPCOMMAND_OEM);
        player->Pump();
    }
    void Media(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        device::input::MediaCommand(message, wParam, lParam);
        player->Pump();
    }
    void Key(UINT vk) {
        device::input::Key(vk);
        player->Pump();
    }
    void Tap(const RECT& area) { player->Tap(area); }
    static UINT_PTR TrackId() { return reinterpret_cast<UINT_PTR>(g_app.stream); }
    // `n` one-second ticks, each handled as it comes.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Run(1000);
    }

    // What a person sees of `area` of the screen.
    std::vector<std::uint32_t> Shown(const RECT& area) {
        const device::Image image = device::VisibleImage(player->device().screen);
        std::vector<std::uint32_t> pixels;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x)
                pixels.push_back(image.pixels[y * 240 + x]);
        }
        return pixels;
    }
    static constexpr RECT SCREEN = {0, 0, 240, 320};
};

// Where the player ends after an act: what it shows and what it plays.
struct Outcome {
    std::vector<std::uint32_t> screen;
    int track;
    BOOL paused;
    ViewState view;
    ListMode list;
    bool operator==(const Outcome&) const = default;
};

TEST_F(RemoteTest, EachCommandEndsWhereItsButtonEnds) {
    struct Case {
        const char* name;
        const char16_t* track;  // chosen first, from the list of "\Tracks\"
        std::function<void()> byHand;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"play/pause", u"Charlie", [&] { Key(VK_RIGHT); },
         [&] { Command(APPCOMMAND_MEDIA_PLAY_PAUSE); }},
        {"next", u"Charlie", [&] { Tap(FORWARD_BUTTON.area); },
         [&] { Command(APPCOMMAND_MEDIA_NEXTTRACK); }},
        {"previous", u"Charlie", [&] { Tap(BACK_BUTTON.area); },
         [&] { Command(APPCOMMAND_MEDIA_PREVIOUSTRACK); }},
        // Stop waits at the track's start with its queue, as a pause at once after choosing it.
        {"stop", u"Echo", [&] { Key(VK_RIGHT); },
         [&] {
             Run(2000);
             Command(APPCOMMAND_MEDIA_STOP);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome ends[2];
        for (int run = 0; run < 2; ++run) {
            player.reset();
            Boot();
            Choose(c.track);
            (run == 0 ? c.byHand : c.command)();
            ends[run] = {Shown(SCREEN), OpenTrack(), g_app.paused, g_app.viewState, g_app.listMode};
        }
        EXPECT_TRUE(ends[0] == ends[1]);
        EXPECT_EQ(ends[1].track, ends[0].track);
        EXPECT_EQ(ends[1].view, ends[0].view);
    }
}

TEST_F(RemoteTest, PlayAndPauseActOnlyWhenTheyChangeSomething) {
    Command(APPCOMMAND_MEDIA_PLAY);
    EXPECT_FALSE(g_app.streamOpen) << "nothing to play yet";
    Choose(u"Charlie");
    Run(1000);
    Command(APPCOMMAND_MEDIA_PLAY);
    EXPECT_FALSE(g_app.paused);
    Command(APPCOMMAND_MEDIA_PAUSE);
    EXPECT_TRUE(g_app.paused);
    const int at = g_app.resumeMs;
    Command(APPCOMMAND_MEDIA_PAUSE);
    EXPECT_TRUE(g_app.paused);
    EXPECT_EQ(g_app.resumeMs, at);
    Command(APPCOMMAND_MEDIA_PLAY);
    EXPECT_FALSE(g_app.paused);
    EXPECT_NEAR(StreamMs(), at, kOutputBlockMs);
}

// Relative to where the track is; held at its start; past its end, on to the next track, which
// starts as FORWARD starts it (paused here).
TEST_F(RemoteTest, SeekMovesFromWhereTheTrackIsAndPastItsEndGoesOn) {
    Choose(u"Charlie");
    Command(APPCOMMAND_MEDIA_PAUSE);
    Media(WM_MEDIA_SEEK, 0, 3000);
    EXPECT_EQ(g_app.resumeMs, 3000);
    EXPECT_EQ(g_app.positionSec, 3);
    EXPECT_EQ(StreamMs(), 3000);
    Media(WM_MEDIA_SEEK, 0, -1200);
    EXPECT_EQ(StreamMs(), 1800);
    Media(WM_MEDIA_SEEK, 0, -5000);
    EXPECT_EQ(StreamMs(), 0);

    Command(APPCOMMAND_MEDIA_PLAY);
    Run(1000);
    const int before = StreamMs();
    Media(WM_MEDIA_SEEK, 0, 2000);
    EXPECT_NEAR(StreamMs(), before + 2000, kOutputBlockMs);

    Media(WM_MEDIA_SEEK, 0, 10'000);
    EXPECT_EQ(OpenTrack(), 3) << "Delta, after Charlie";
    EXPECT_LT(StreamMs(), kOutputBlockMs);
}

// The seek view's position not yet applied is overtaken by the command's.
TEST_F(RemoteTest, ASeekOvertakesThePositionPendingInTheSeekView) {
    Choose(u"Echo");
    OnCenterButton();
    Key(VK_DOWN);
    ASSERT_TRUE(g_app.seekPending);
    Media(WM_MEDIA_SETPOSITION, TrackId(), 1500);
    EXPECT_FALSE(g_app.seekPending);
    Run(1500);  // a tick, which commits nothing
    EXPECT_NEAR(StreamMs(), 3000, kOutputBlockMs);
}

// Only for the track playing now, and only within it.
TEST_F(RemoteTest, SetPositionIsIgnoredForAnotherTrackOrOutsideThisOne) {
    Choose(u"Charlie");
    Command(APPCOMMAND_MEDIA_PAUSE);
    const UINT_PTR charlie = TrackId();
    Media(WM_MEDIA_SETPOSITION, charlie, 2500);
    EXPECT_EQ(StreamMs(), 2500);
    EXPECT_EQ(g_app.positionSec, 2);
    for (const auto& [track, ms] :
         {std::pair<UINT_PTR, LPARAM>{charlie + 1, 1000}, {charlie, 4501}, {charlie, -1}}) {
        Media(WM_MEDIA_SETPOSITION, track, ms);
        EXPECT_EQ(StreamMs(), 2500) << track << " " << ms;
    }
    Media(WM_MEDIA_SETPOSITION, charlie, 4500);
    EXPECT_EQ(StreamMs(), 4500) << "the very end is within the track";

    Command(APPCOMMAND_MEDIA_NEXTTRACK);
    Media(WM_MEDIA_SETPOSITION, charlie, 1000);
    EXPECT_EQ(StreamMs(), 0) << "the track it was meant for has ended";
}

// On the now-playing screen the volume view shows the new level as the wheel would, and
// applies it; it falls back as that view does. Elsewhere the level is stored and applied.
TEST_F(RemoteTest, VolumeShowsInTheVolumeViewAsTheWheelWouldShowIt) {
    g_app.volume = 50;
    Choose(u"Charlie");
    Command(APPCOMMAND_MEDIA_PAUSE);
    for (int step = 0; step < 5; ++step) Key(VK_UP);  // the volume view, then 45 .. 30
    const auto byHand = Shown(PLAY_PANEL);
    ASSERT_EQ(g_app.volume, 30);

    Ticks(3);
    ASSERT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    g_app.volume = 50;
    Media(WM_MEDIA_SETVOLUME, 30);
    EXPECT_EQ(g_app.viewState, VIEW_VOLUME);
    EXPECT_EQ(g_app.volume, 30);
    EXPECT_EQ(Shown(PLAY_PANEL), byHand);
    Ticks(3);
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);

    Menu();
    ASSERT_EQ(g_app.viewState, VIEW_LIST);
    const auto list = Shown(SCREEN);
    Media(WM_MEDIA_SETVOLUME, 250);
    EXPECT_EQ(g_app.volume, 100);
    EXPECT_EQ(Shown(SCREEN), list);
}

// Repeat and shuffle change as the settings menu changes them: the menu, when up, shows the
// new text on the same entry; the now-playing screen shows the new marks; Quit keeps them.
TEST_F(RemoteTest, RepeatAndShuffleChangeAsTheSettingsMenuChangesThem) {
    Choose(u"Charlie");
    Media(WM_MEDIA_SETLOOP, MEDIA_LOOP_PLAYLIST);
    Media(WM_MEDIA_SETSHUFFLE, TRUE);
    EXPECT_EQ(g_app.repeatMode, REPEAT_ALL);
    EXPECT_TRUE(g_app.shuffle);
    const auto marks = Shown(TRACK_PANEL);

    // The same marks set by hand: back out, Settings, Shuffle, Repeat twice, "Playing".
    player.reset();
    Boot();
    Choose(u"Charlie");
    Menu();  // the folder's list, its root, the main menu
    Menu();
    Menu();
    Choose(u"Settings\t>");
    Choose(u"Shuffle  Off");
    Choose(u"Repeat  Off");
    Choose(u"Repeat  One");
    ASSERT_EQ(ListSelection(), 3);
    // The menu up: the remote's change shows on the same entry.
    Media(WM_MEDIA_SETLOOP, MEDIA_LOOP_NONE);
    EXPECT_EQ(ListText(3), u"Repeat  Off");
    EXPECT_EQ(ListSelection(), 3);
    Media(WM_MEDIA_SETLOOP, MEDIA_LOOP_PLAYLIST);
    Media(WM_MEDIA_SETLOOP, 7);  // no such mode: nothing
    EXPECT_EQ(ListText(3), u"Repeat  All");
    Menu();
    Choose(u"Playing\t>");
    EXPECT_EQ(Shown(TRACK_PANEL), marks);

    Media(WM_MEDIA_QUIT);
    EXPECT_TRUE(player->quit());
    std::ifstream file(player->test().config() / "registry.reg");
    std::stringstream saved;
    saved << file.rdbuf();
    EXPECT_NE(saved.str().find("\"Shuffle\"=dword:00000001"), std::string::npos) << saved.str();
    EXPECT_NE(saved.str().find("\"Repeat\"=dword:00000002"), std::string::npos) << saved.str();
}

// A command with the display off acts on the music and leaves the display off; a key would
// only have woken it.
TEST_F(RemoteTest, WithTheDisplayOffCommandsActOnTheMusicAndLeaveItOff) {
    Choose(u"Charlie");
    SwitchDisplayOff();
    Command(APPCOMMAND_MEDIA_PLAY_PAUSE);
    EXPECT_TRUE(g_app.paused);
    Command(APPCOMMAND_MEDIA_NEXTTRACK);
    EXPECT_EQ(OpenTrack(), 3);
    Media(WM_MEDIA_SETPOSITION, TrackId(), 1000);
    EXPECT_EQ(StreamMs(), 1000);
    Media(WM_MEDIA_SETVOLUME, 20);
    EXPECT_EQ(g_app.volume, 20);
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING) << "nothing to see while the display is off";
    EXPECT_TRUE(g_app.displayOff);
    EXPECT_FALSE(player->device().screen.powerOn);

    Key(VK_RIGHT);
    EXPECT_FALSE(g_app.displayOff);
    EXPECT_TRUE(g_app.paused) << "the key only woke the display";
}

TEST_F(RemoteTest, RaiseShowsAHiddenPlayerAsASecondStartDoes) {
    Menu();  // the root, the main menu
    Menu();
    Choose(u"Hide");
    ASSERT_FALSE(IsWindowVisible(g_app.hwndMain));
    Media(WM_MEDIA_RAISE);
    EXPECT_TRUE(IsWindowVisible(g_app.hwndMain));
    EXPECT_EQ(ListTexts().size(), 5u) << "the same main menu";
}

// Raise asks to be seen: a display switched off comes on, with the music as it was.
TEST_F(RemoteTest, RaiseSwitchesTheDisplayBackOn) {
    Choose(u"Charlie");
    SwitchDisplayOff();
    ASSERT_FALSE(player->device().screen.powerOn);
    Media(WM_MEDIA_RAISE);
    EXPECT_FALSE(g_app.displayOff);
    EXPECT_TRUE(player->device().screen.powerOn);
    EXPECT_FALSE(g_app.paused);
    EXPECT_EQ(OpenTrack(), 2);
}

// A command that comes while BACK or FORWARD is held waits until the scan ends: the scan runs
// whole, and the command then acts from where it left the track.
TEST(RemoteScanTest, ACommandDuringAHeldButtonWaitsUntilTheScanEnds) {
    TempDir scripts;
    const auto file = scripts.path() / "hold.txt";
    std::ofstream(file) << "down 200 140\nwait 3000\nup 210 150\n";
    PlayerDevice player([&](device::Options& options) { options.script = file; });
    ASSERT_TRUE(player.Start());
    PlayLongTrack(player, 100);
    ShowNowPlaying();

    std::vector<int> positions;
    bool posted = false;
    device::Clock& clock = player.device().clock;
    const int listener = clock.AddAdvanceListener([&](std::uint64_t, std::uint64_t) {
        positions.push_back(g_app.positionSec);
        if (!posted && g_app.positionSec > 100) {
            device::input::MediaCommand(WM_MEDIA_SEEK, 0, -50'000);
            posted = true;
        }
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    clock.RemoveAdvanceListener(listener);

    // Had the seek come between two jumps, the scan would have gone on from 50 s further back
    // and ended where it jumped last.
    ASSERT_TRUE(posted);
    const int scanned = *std::max_element(positions.begin(), positions.end());
    EXPECT_GE(scanned, 121);
    EXPECT_NEAR(FSOUND_Stream_GetTime(g_app.stream), (scanned - 50) * 1000, 250);
}

}  // namespace
}  // namespace gyrola::test
