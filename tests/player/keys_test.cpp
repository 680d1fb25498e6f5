// The device's keys: the centre, MENU and PLAY/PAUSE keys, and the up and down keys that turn
// the wheel a step in the volume, seek and list views.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/input.h"
#include "display_off.h"
#include "face_reference.h"
#include "nav/views.h"
#include "nav_helpers.h"
#include "platform/user_fixture.h"
#include "player_device.h"
#include "playing_stream.h"

namespace gyrola::test {
namespace {

constexpr UINT VK_A = 0x41;

// Paints a mark on the bar outline of the play panel, where every paint of the volume or seek
// view draws: it survives exactly until the panel is painted again.
constexpr int MARK_X = 90;
constexpr int MARK_Y = 5;

class KeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(player.Start());
        // Ticks come only when a test sends them.
        KillTimer(g_app.hwndMain, IDT_TICK);
        g_app.tickTimer = 0;
    }

    void Key(UINT vk) {
        device::input::Key(vk);
        player.Pump();
    }

    std::uint64_t Now() { return player.device().clock.Now(); }

    static HWND PlayPanel() { return GetDlgItem(g_app.hwndMain, IDC_PLAY); }

    static void MarkPlayPanel() {
        HDC hdc = GetDC(PlayPanel());
        SetPixel(hdc, MARK_X, MARK_Y, MAGENTA);
        ReleaseDC(PlayPanel(), hdc);
    }

    static bool PlayPanelRepainted() {
        HDC hdc = GetDC(PlayPanel());
        COLORREF color = GetPixel(hdc, MARK_X, MARK_Y);
        ReleaseDC(PlayPanel(), hdc);
        return color != MAGENTA;
    }

    // The now-playing screen in `view`, with no activity counted yet.
    void ShowView(ViewState view) {
        ShowNowPlaying();
        g_app.viewState = view;
        player.Pump();
    }

    PlayerDevice player;
};

TEST_F(KeysTest, UpAndDownStepTheVolumeByFiveAndRedrawOnlyAtATen) {
    struct Case {
        int volume;
        UINT key;
        int want;
        bool repaint;
    };
    const Case cases[] = {
        {50, VK_DOWN, 55, false}, {55, VK_DOWN, 60, true}, {100, VK_DOWN, 100, false},
        {0, VK_UP, 0, false},     {5, VK_UP, 0, true},     {43, VK_DOWN, 48, false},
        {58, VK_DOWN, 63, true},  {52, VK_UP, 47, true},   {98, VK_DOWN, 100, true},
        {150, VK_UP, 100, true},  {-3, VK_DOWN, 2, true},
    };
    ShowView(VIEW_VOLUME);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << (c.key == VK_UP ? " up" : " down"));
        g_app.volume = c.volume;
        g_app.idleTicks = 1;
        int angle = g_app.thumbAngle;
        MarkPlayPanel();
        Key(c.key);
        EXPECT_EQ(g_app.volume, c.want);
        EXPECT_EQ(PlayPanelRepainted(), c.repaint);
        EXPECT_EQ(g_app.viewState, VIEW_VOLUME);
        EXPECT_EQ(g_app.idleTicks, 0);
        EXPECT_EQ(g_app.thumbAngle, angle + (c.key == VK_UP ? -12 : 12));
    }
    EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()), "");
}

TEST_F(KeysTest, UpAndDownMoveTheSeekPositionByEightSeconds) {
    PlayLongTrack(player, 100);
    ShowView(VIEW_SEEK);

    // The first step starts from the stream's own time; the stream is not moved yet.
    Key(VK_DOWN);
    EXPECT_TRUE(g_app.seekPending);
    EXPECT_EQ(g_app.positionSec, 108);
    EXPECT_LT(FSOUND_Stream_GetTime(g_app.stream), 101000);

    // At 5 seconds one step back stops at the start, and the next changes nothing.
    g_app.positionSec = 5;
    MarkPlayPanel();
    Key(VK_UP);
    EXPECT_EQ(g_app.positionSec, 0);
    EXPECT_TRUE(PlayPanelRepainted());
    MarkPlayPanel();
    Key(VK_UP);
    EXPECT_EQ(g_app.positionSec, 0);
    EXPECT_FALSE(PlayPanelRepainted());

    g_app.positionSec = LONG_TRACK_SEC - 3;
    Key(VK_DOWN);
    EXPECT_EQ(g_app.positionSec, LONG_TRACK_SEC);
    EXPECT_EQ(g_app.viewState, VIEW_SEEK);
}

TEST_F(KeysTest, AKeyInTheNowPlayingViewShowsTheVolumeWithoutChangingIt) {
    ShowView(VIEW_NOW_PLAYING);
    g_app.volume = 50;
    Key(VK_UP);
    EXPECT_EQ(g_app.viewState, VIEW_VOLUME);
    EXPECT_EQ(g_app.volume, 50);
    EXPECT_EQ(g_app.thumbAngle, -12);
    EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()), "");
}

TEST_F(KeysTest, UpAndDownStepTheListSelection) {
    struct Case {
        const char* what;
        int count;
        int selection;
        UINT key;
        int want;
    };
    const Case cases[] = {
        {"down", 10, 0, VK_DOWN, 1},
        {"up", 10, 5, VK_UP, 4},
        {"down on the last item", 10, 9, VK_DOWN, 9},
        {"up on the first item", 10, 0, VK_UP, 0},
        {"no selection", 10, -1, VK_UP, 0},
        {"an empty list", 0, -1, VK_DOWN, -1},
    };
    HWND list = GetDlgItem(g_app.hwndMain, IDC_LIST);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < c.count; ++i) {
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Item"));
        }
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
        std::uint64_t before = Now();
        Key(c.key);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.want);
        // A step that moved the selection lets it settle for 100 ms.
        EXPECT_EQ(Now() - before, c.want == c.selection ? 0u : 100u);
    }
}

TEST_F(KeysTest, LeftAndRightShowTheirButtonPressedWhileTheyAct) {
    struct Case {
        UINT key;
        const char16_t* pressed;  // null: no pressed picture
        POINT at;
    };
    const Case cases[] = {
        {VK_LEFT, MENU_BUTTON.pressed, MENU_BUTTON.at},
        {VK_RIGHT, PLAY_PAUSE_BUTTON.pressed, PLAY_PAUSE_BUTTON.at},
        {VK_A, nullptr, {}},
    };
    g_app.viewState = VIEW_ABOUT;  // where MENU only changes the LCD area
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // What the face shows while the key's pause runs.
        std::vector<std::string> during;
        device::Clock& clock = player.device().clock;
        device::Image expected =
            c.pressed ? ExpectedFace(std::u16string(c.pressed), c.at) : ExpectedFace();
        int listener = clock.AddAdvanceListener([&](std::uint64_t, std::uint64_t) {
            during.push_back(FaceDiff(player.device().screen, expected));
        });
        std::uint64_t before = Now();
        Key(c.key);
        clock.RemoveAdvanceListener(listener);
        EXPECT_EQ(during, std::vector<std::string>{""});
        EXPECT_EQ(Now() - before, 200u);
        EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()), "");
    }
}

TEST_F(KeysTest, ReturnIsTheCentreButtonWithoutAPause) {
    ShowView(VIEW_NOW_PLAYING);
    std::uint64_t before = Now();
    Key(VK_RETURN);
    EXPECT_EQ(g_app.viewState, VIEW_SEEK);
    EXPECT_EQ(Now(), before);
}

// Return in the seek view is the centre button as the pen presses it: the position chosen with
// the keys is where the music goes on, also when no tick came between.
TEST_F(KeysTest, ReturnKeepsASeekMadeWithTheKeys) {
    PlayLongTrack(player, 100);
    ShowView(VIEW_SEEK);
    for (int i = 0; i < 3; ++i) Key(VK_DOWN);
    ASSERT_EQ(g_app.positionSec, 124);
    Key(VK_RETURN);
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    EXPECT_FALSE(g_app.seekPending);
    EXPECT_EQ(g_app.resumeMs, 124000);
    const int at = FSOUND_Stream_GetTime(g_app.stream);
    EXPECT_GE(at, 124000);
    EXPECT_LT(at, 125000);

    // The next tick shows the stream's own time: the seek's.
    SendMessageW(g_app.hwndMain, WM_TIMER, IDT_TICK, 0);
    EXPECT_EQ(g_app.positionSec, 124);
}

TEST_F(KeysTest, WhileTheDisplayIsOffAnyKeyOnlySwitchesItOn) {
    ShowView(VIEW_VOLUME);
    for (UINT key : {VK_RETURN, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_A}) {
        SCOPED_TRACE(key);
        SwitchDisplayOff();
        g_app.volume = 50;
        std::uint64_t before = Now();
        Key(key);
        EXPECT_FALSE(g_app.displayOff);
        EXPECT_TRUE(player.device().screen.powerOn);
        EXPECT_EQ(g_app.viewState, VIEW_VOLUME);
        EXPECT_EQ(g_app.volume, 50);
        EXPECT_EQ(g_app.thumbAngle, 0);
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(KeysTest, LosingActivationSwitchesTheDisplayOn) {
    for (WPARAM state : {WA_ACTIVE, WA_CLICKACTIVE}) {
        SwitchDisplayOff();
        SendMessageW(g_app.hwndMain, WM_ACTIVATE, MAKEWPARAM(state, 0), 0);
        EXPECT_TRUE(g_app.displayOff) << state;
    }
    // The desktop window losing the focus deactivates the main window.
    device::input::Activation(false);
    player.Pump();
    EXPECT_FALSE(g_app.displayOff);
    EXPECT_TRUE(player.device().screen.powerOn);
}

// Down held on a long list for 3.2 s, as the desktop delivers it: one key-down, then after
// 660 ms an auto-repeat every 40 ms until the key comes up. Each list step takes 100 ms.
class HeldKeyTest : public ::testing::Test {
  protected:
    static constexpr std::uint64_t kRepeatDelayMs = 660;
    static constexpr std::uint64_t kRepeatEveryMs = 40;
    static constexpr std::uint64_t kHeldMs = 3200;

    HeldKeyTest()
        : player({}, PlayerResources(), [this](device::Device& device) {
              auto made = std::make_unique<FakeHost>(device);
              host = made.get();
              return made;
          }) {}

    void SetUp() override {
        const auto folder = player.test().storage() / "Many";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 300; ++i) {
            std::ofstream(folder / ("Track " + std::to_string(1000 + i) + ".mp3")) << "x";
        }
        ASSERT_TRUE(player.Start());
        for (const char16_t* entry : {u"Explore\t>", u"Many\t>"}) {
            Select(IndexOf(entry));
            OnCenterButton();
            player.Pump();
        }
        ASSERT_EQ(ListSelection(), 0);
    }

    // Holds Down from now for kHeldMs; returns the selection when it comes up. The repeats and
    // the key-up reach the queue whenever the device looks for input, at their time.
    int HoldDown() {
        auto& clock = player.device().clock;
        const std::uint64_t start = clock.Now();
        std::uint64_t nextRepeat = start + kRepeatDelayMs;
        int atRelease = -1;
        host->onPoll = [&] {
            const std::uint64_t now = clock.Now();
            for (; nextRepeat <= now && nextRepeat < start + kHeldMs;
                 nextRepeat += kRepeatEveryMs) {
                device::input::KeyDown(VK_DOWN, true);
            }
            if (atRelease < 0 && now >= start + kHeldMs) {
                device::input::KeyUp(VK_DOWN);
                atRelease = ListSelection();
            }
        };
        device::input::KeyDown(VK_DOWN, false);
        while (clock.Now() < start + kHeldMs + 2000) {
            player.Pump();
            clock.Sleep(10);
        }
        host->onPoll = nullptr;
        return atRelease;
    }

    FakeHost* host = nullptr;  // set while `player` boots, so declared before it
    PlayerDevice player;
};

TEST_F(HeldKeyTest, AHeldKeyMovesTheListWhileHeldAndStopsAtItsRelease) {
    const int atRelease = HoldDown();
    // A step per 100 ms from the first repeat on, give or take one.
    EXPECT_GE(atRelease, 24);
    EXPECT_LE(atRelease, 28);
    EXPECT_LE(ListSelection() - atRelease, 1) << "no backlog of repeats after the release";
}

}  // namespace
}  // namespace gyrola::test
