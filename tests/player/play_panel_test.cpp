// The play panel read back from the screen: its bar in the three views, and its line of times,
// queue position and volume against reference pictures of those lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav/views.h"
#include "panels/play_panel.h"
#include "player_device.h"
#include "skin/layout.h"
#include "support/reference_picture.h"

namespace gyrola::test {
namespace {

constexpr int PANEL_X = PLAY_PANEL.left;  // the play panel's place on the screen
constexpr int PANEL_Y = PLAY_PANEL.top;
constexpr int PANEL_W = RectWidth(PLAY_PANEL);
constexpr int PANEL_H = RectHeight(PLAY_PANEL);
constexpr int LINE_TOP = 14;  // the text line under the bar
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF DARK_BLUE = RGB(0, 0, 180);

class PlayPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(player.Start());
        ShowNowPlaying();
        player.Pump();
    }

    HWND Panel() { return GetDlgItem(g_app.hwndMain, IDC_PLAY); }
    COLORREF Pixel(int x, int y) { return player.ScreenPixel(PANEL_X + x, PANEL_Y + y); }

    // The panel's rows [top, bottom) as COLORREFs, row by row.
    std::vector<COLORREF> Rows(int top, int bottom) {
        std::vector<COLORREF> pixels;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < PANEL_W; ++x) pixels.push_back(Pixel(x, y));
        }
        return pixels;
    }

    // Adds the panel's text line, as the screen shows it now, under the lines of `sheet`.
    void AddLine(device::Image& sheet) {
        sheet.width = PANEL_W;
        for (int y = LINE_TOP; y < PANEL_H; ++y) {
            for (int x = 0; x < PANEL_W; ++x) {
                sheet.pixels.push_back(player.device().screen.At(PANEL_X + x, PANEL_Y + y));
            }
            ++sheet.height;
        }
    }

    void Show(ViewState view, int position, int length, BOOL fullErase = TRUE) {
        g_app.viewState = view;
        g_app.positionSec = position;
        g_app.trackLengthSec = length;
        PaintPlayPanel(Panel(), fullErase);
    }

    PlayerDevice player;
};

TEST_F(PlayPanelTest, TheBarFillsByWholePercentInItsViewsColour) {
    struct Case {
        ViewState view;
        int position, length, volume;
        int filled;  // pixels of the 171-pixel inside
        COLORREF fill;
        int volumeAfter;
    };
    const Case cases[] = {
        {VIEW_NOW_PLAYING, 0, 0, 50, 0, BLACK, 50},        // no length: no division
        {VIEW_NOW_PLAYING, 200, 200, 50, 171, BLACK, 50},  // at the end: full
        {VIEW_NOW_PLAYING, 30, 200, 50, 25, BLACK, 50},    // 15 percent: x 6..30
        {VIEW_NOW_PLAYING, 199, 200, 50, 169, BLACK, 50},  // 99 percent, not 99.5
        {VIEW_SEEK, 30, 200, 50, 25, DARK_BLUE, 50},       //
        {VIEW_SEEK, 0, 0, 50, 0, DARK_BLUE, 50},           //
        {VIEW_VOLUME, 30, 200, 0, 0, DARK_BLUE, 0},        //
        {VIEW_VOLUME, 30, 200, 50, 85, DARK_BLUE, 50},     //
        {VIEW_VOLUME, 30, 200, 100, 171, DARK_BLUE, 100},  //
        {VIEW_VOLUME, 30, 200, 150, 171, DARK_BLUE, 100},  // out of range: stored clamped
        {VIEW_VOLUME, 30, 200, -3, 0, DARK_BLUE, 0},       //
        {VIEW_NOW_PLAYING, 250, 200, 50, 171, BLACK, 50},  // a position past the end stays in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << ", " << c.position << " of "
                                        << c.length << " s, volume " << c.volume);
        g_app.volume = c.volume;
        Show(c.view, c.position, c.length);
        EXPECT_EQ(g_app.volume, c.volumeAfter);
        for (int x = 6; x < 177; ++x) {
            const COLORREF want = x < 6 + c.filled ? c.fill : g_app.skinColor;
            ASSERT_EQ(Pixel(x, 9), want) << "x " << x;
        }
    }
}

TEST_F(PlayPanelTest, TheOutlineIsARectangleWithItsCornersCut) {
    Show(VIEW_SEEK, 0, 200);  // an empty bar, so the fill hides no part of the outline
    const POINT black[] = {{5, 7},   {6, 6},   {7, 5},    {100, 5},  {175, 5},  {176, 6},
                           {177, 7}, {177, 9}, {177, 11}, {176, 12}, {175, 13}, {100, 13},
                           {7, 13},  {6, 12},  {5, 11},   {5, 9}};
    const POINT skin[] = {{5, 5},    {6, 5}, {5, 6},   {177, 5}, {176, 5}, {5, 13},
                          {177, 13}, {4, 9}, {178, 9}, {100, 4}, {100, 14}};
    for (POINT p : black) EXPECT_EQ(Pixel(p.x, p.y), BLACK) << p.x << ", " << p.y;
    for (POINT p : skin) EXPECT_EQ(Pixel(p.x, p.y), g_app.skinColor) << p.x << ", " << p.y;
}

TEST_F(PlayPanelTest, TheTextLineShowsTimesQueuePositionAndVolume) {
    struct Case {
        ViewState view;
        int position, length, volume;
        std::u16string left, centre, right;  // what the line reads in the reference picture
    };
    const Case cases[] = {
        {VIEW_NOW_PLAYING, 125, 200, 50, u"2:05", u"3/12", u"-1:15"},
        {VIEW_NOW_PLAYING, 0, 0, 50, u"0:00", u"3/12", u"-0:00"},
        {VIEW_NOW_PLAYING, 200, 200, 50, u"3:20", u"3/12", u"-0:00"},
        {VIEW_NOW_PLAYING, 4503, 4600, 50, u"75:03", u"3/12", u"-1:37"},  // an hour and more
        {VIEW_SEEK, 125, 200, 50, u"2:05", u"", u"-1:15"},
        {VIEW_VOLUME, 125, 200, 50, u"0", u"", u"50"},
        {VIEW_VOLUME, 125, 200, 150, u"0", u"", u"100"},
        {VIEW_VOLUME, 125, 200, -3, u"0", u"", u"0"},
    };
    g_app.queuePos = 2;
    g_app.queueCount = 12;
    device::Image sheet;  // the cases' lines, top to bottom
    for (const Case& c : cases) {
        g_app.volume = c.volume;
        Show(c.view, c.position, c.length);
        AddLine(sheet);
    }
    EXPECT_TRUE(MatchesReference(sheet, "play_panel_lines"));
}

// Times redrawn without a full erase leave nothing of wider texts drawn before them, and the
// volume number nothing of a longer number.
TEST_F(PlayPanelTest, NarrowerTextsLeaveNoStalePixels) {
    struct Step {
        ViewState view;
        int from, to, length;                // positions, or volumes in the volume view
        std::u16string left, centre, right;  // what the line reads in the reference picture
    };
    const Step steps[] = {
        {VIEW_NOW_PLAYING, 600, 599, 700, u"9:59", u"1/1", u"-1:41"},    // 10:00 -> 9:59
        {VIEW_NOW_PLAYING, 600, 601, 1200, u"10:01", u"1/1", u"-9:59"},  // -10:00 -> -9:59
        {VIEW_SEEK, 600, 599, 700, u"9:59", u"", u"-1:41"},              //
        {VIEW_VOLUME, 100, 90, 200, u"0", u"", u"90"},                   //
    };
    g_app.queuePos = 0;
    g_app.queueCount = 1;
    device::Image sheet;  // the steps' lines, top to bottom
    for (const Step& s : steps) {
        const bool volume = s.view == VIEW_VOLUME;
        (volume ? g_app.volume : g_app.positionSec) = s.from;
        Show(s.view, volume ? 30 : s.from, s.length);
        (volume ? g_app.volume : g_app.positionSec) = s.to;
        PaintPlayPanel(Panel(), FALSE);
        AddLine(sheet);
    }
    EXPECT_TRUE(MatchesReference(sheet, "play_panel_redrawn_lines"));
}

TEST_F(PlayPanelTest, OutsideTheNowPlayingScreenAFullEraseOnlyBlanks) {
    for (ViewState view : {VIEW_LIST, VIEW_ABOUT}) {
        Show(VIEW_NOW_PLAYING, 30, 200);
        Show(view, 30, 200);
        EXPECT_EQ(Rows(0, PANEL_H), std::vector<COLORREF>(PANEL_W * PANEL_H, g_app.skinColor))
            << "view " << view;
    }
}

}  // namespace
}  // namespace gyrola::test
