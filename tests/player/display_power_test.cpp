// "Display Off": the screen goes black while the music plays on, a pen-up brings the face back
// exactly as it was, and a display without the power escape says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host/png_writer.h"
#include "nav_helpers.h"
#include "platform/user_fixture.h"
#include "settings/display_power.h"
#include "skin/layout.h"
#include "win/sound.h"

namespace gyrola::test {
namespace {

bool ShowsBlack(device::Device& device) {
    const device::Image shown = device::VisibleImage(device.screen);
    return std::all_of(shown.pixels.begin(), shown.pixels.end(),
                       [](std::uint32_t pixel) { return pixel == 0; });
}

class DisplayPowerTest : public NavTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(player.Start());
        // A track playing, opened straight through the library.
        std::filesystem::copy_file(
            std::filesystem::path(GYROLA_SOURCE_DIR) / "demo/Harbour Lights/01 Morning Tide.mp3",
            player.test().storage() / "tide.mp3");
        FSOUND_Init(22050, 48, FSOUND_INIT_GLOBALFOCUS);  // refused when the player started it
        g_app.stream = FSOUND_Stream_Open("\\tide.mp3", FSOUND_NORMAL | FSOUND_2D, 0, 0);
        ASSERT_NE(g_app.stream, nullptr);
        g_app.channel = FSOUND_Stream_Play(FSOUND_FREE, g_app.stream);
        g_app.streamOpen = true;
        g_app.trackLengthSec = FSOUND_Stream_GetLengthMs(g_app.stream) / 1000;
        Choose(u"Display Off");
    }
    void TearDown() override {
        if (g_app.stream) FSOUND_Stream_Close(g_app.stream);
        g_app.stream = nullptr;
        g_app.streamOpen = false;
    }
};

TEST_F(DisplayPowerTest, OffShowsBlackWhileTheMusicPlaysOn) {
    EXPECT_TRUE(g_app.displayOff);
    EXPECT_FALSE(player.device().screen.powerOn);
    EXPECT_TRUE(ShowsBlack(player.device()));

    const int before = FSOUND_Stream_GetTime(g_app.stream);
    player.device().clock.Sleep(2000);
    player.Pump();
    EXPECT_GE(FSOUND_Stream_GetTime(g_app.stream) - before, 1900);
    EXPECT_TRUE(ShowsBlack(player.device()));
}

TEST_F(DisplayPowerTest, APenUpOnPlayPauseOnlyBringsTheFaceBack) {
    const std::vector<std::uint32_t> face = player.device().screen.pixels;
    player.Tap(g_app.rcPlayPause);
    EXPECT_FALSE(g_app.displayOff);
    EXPECT_TRUE(player.device().screen.powerOn);
    EXPECT_FALSE(g_app.paused);
    const int before = FSOUND_Stream_GetTime(g_app.stream);
    player.device().clock.Sleep(1000);
    EXPECT_GE(FSOUND_Stream_GetTime(g_app.stream) - before, 900);  // still playing
    // Neither a pressed button nor anything else was drawn while the screen was dark.
    EXPECT_EQ(device::VisibleImage(player.device().screen).pixels, face);

    SetDisplayPower(TRUE);  // switching on what is on changes nothing
    EXPECT_FALSE(g_app.displayOff);
    EXPECT_EQ(device::VisibleImage(player.device().screen).pixels, face);
}

// The LCD takes no touch while it is dark: a tap on the list only brings the face back, with the
// list, its selection and the view as they were.
TEST_F(DisplayPowerTest, ATapOnTheDarkListOnlyBringsTheFaceBack) {
    const std::vector<std::uint32_t> face = player.device().screen.pixels;
    HWND list = GetDlgItem(g_app.hwndMain, IDC_LIST);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    ASSERT_EQ(g_app.viewState, VIEW_LIST);
    const POINT lcd = {120, 60};

    player.Pen(WM_LBUTTONDOWN, lcd.x, lcd.y);
    player.Pen(WM_MOUSEMOVE, lcd.x, lcd.y + 40);
    EXPECT_TRUE(g_app.displayOff) << "the pen-up wakes the display";
    player.Pen(WM_LBUTTONUP, lcd.x, lcd.y + 40);
    EXPECT_FALSE(g_app.displayOff);
    EXPECT_TRUE(player.device().screen.powerOn);
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), selected);
    EXPECT_EQ(device::VisibleImage(player.device().screen).pixels, face);

    // Awake, the list takes the tap again: with a track open it shows the now-playing screen.
    player.Tap(lcd.x, lcd.y);
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
}

// A display without the power escape (--no-display-power), with a host that records boxes.
class NoDisplayPowerTest : public ::testing::Test {
  protected:
    NoDisplayPowerTest()
        : player([](device::Options& options) { options.displayPowerEscape = false; },
                 PlayerResources(),
                 [this](device::Device& device) {
                     auto made = std::make_unique<FakeHost>(device);
                     host = made.get();
                     return made;
                 }) {}
    void SetUp() override { ASSERT_TRUE(player.Start()); }

    // The message boxes shown about the display.
    int DisplayBoxes() const {
        const std::pair<std::u16string, std::u16string> box = {
            u"Pocket PC Display Off Feature", u"Sorry, your Pocket PC does not support DisplayOff"};
        return static_cast<int>(std::count(host->boxes.begin(), host->boxes.end(), box));
    }

    FakeHost* host = nullptr;  // set while `player` boots, so declared before it
    PlayerDevice player;
};

TEST_F(NoDisplayPowerTest, DisplayOffSaysSoOncePerChoiceAndTheScreenStaysOn) {
    Select(IndexOf(u"Display Off"));
    player.Pump();
    const std::vector<std::uint32_t> face = player.device().screen.pixels;
    for (int choice = 1; choice <= 2; ++choice) {
        OnCenterButton();
        player.Pump();
        EXPECT_EQ(DisplayBoxes(), choice);
        EXPECT_FALSE(g_app.displayOff);
        EXPECT_TRUE(player.device().screen.powerOn);
    }
    EXPECT_EQ(device::VisibleImage(player.device().screen).pixels, face);
}

}  // namespace
}  // namespace gyrola::test
