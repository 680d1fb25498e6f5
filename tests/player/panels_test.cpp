// The panels' drawing: text fitting, the scroll indicator and the battery gauge, read back as
// real pixels.
#include <gtest/gtest.h>

#include <fstream>

#include "kernel/kernel_state.h"
#include "nav/menu_list.h"
#include "nav_helpers.h"
#include "panels/draw_helpers.h"
#include "panels/status_bar.h"

namespace gyrola::test {
namespace {

class PanelsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(player.Start()); }
    PlayerDevice player;
};

std::u16string Fit(const std::u16string& text, int maxWidth) {
    WCHAR buffer[TEXT_CAPACITY + 3];
    StringCchCopyW(buffer, TEXT_CAPACITY, text.c_str());
    FitTextWithEllipsis(buffer, maxWidth);
    return buffer;
}

TEST_F(PanelsTest, FittingKeepsTheLongestStartThatLeavesRoomForTheEllipsis) {
    const std::u16string text = u"Wandering through the harbour lights";
    const int width = TextWidth(text.c_str());
    EXPECT_EQ(Fit(text, width), text);  // exactly as wide as the room: untouched
    EXPECT_EQ(Fit(u"", 0), u"");

    const std::u16string cut = Fit(text, width - 1);
    ASSERT_EQ(cut.substr(cut.size() - 3), u"...");
    const std::u16string start = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(text.rfind(start, 0), 0u);
    EXPECT_LE(start.size() + 3, text.size() + 2);
    const int budget = width - 1 - TextWidth(u"...");
    EXPECT_LE(TextWidth(start.c_str()), budget);
    EXPECT_GT(TextWidth(text.substr(0, start.size() + 1).c_str()), budget);

    EXPECT_EQ(Fit(text, TextWidth(u"...") - 1), u"...");
}

// The thumb rows of the indicator, read from the screen: [top, bottom) in track coordinates.
std::pair<int, int> ThumbRows(PlayerDevice& player) {
    // The indicator at (202, 27) has a border: its client area starts at (203, 28).
    int top = -1;
    int bottom = -1;
    for (int y = 1; y < 88; ++y) {
        const bool black = player.ScreenPixel(203 + 3, 28 + y) == 0;
        if (black && top < 0) top = y;
        if (black) bottom = y + 1;
    }
    return {top, bottom};
}

TEST_F(PanelsTest, ScrollIndicatorFollowsCountAndTopIndex) {
    struct Case {
        int count;
        int top;
        int thumbTop;
        int thumbBottom;
    };
    const Case cases[] = {
        {0, 0, 1, 88},
        {5, 0, 1, 88},
        {6, 0, 1, 73},
        {6, 1, 16, 88},
        {10, 0, 1, 44},
        {10, 1, 9, 52},
        {10, 3, 27, 70},
        {10, 5, 45, 88},
        // Up to 250 entries the thumb has its computed height, down to 1 pixel...
        {250, 0, 1, 2},
        {250, 245, 87, 88},
        // ...and from 251 on, where that would be none, it keeps 3 pixels in the same places.
        {251, 0, 1, 4},
        {251, 246, 85, 88},
        {300, 150, 43, 46},
        {501, 7, 2, 5},
        {1000, 995, 85, 88},
    };
    HWND list = Lcd(IDC_LIST);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " entries, top " << c.top);
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < c.count; ++i) AddListItem(list, u"Entry", FALSE, FALSE);
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(c.top), 0);
        ASSERT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.top);
        PaintScrollIndicator(Lcd(IDC_SCROLL));
        EXPECT_EQ(ThumbRows(player), std::make_pair(c.thumbTop, c.thumbBottom));
    }
}

TEST_F(PanelsTest, SubmenuEntryThatFitsExactlyKeepsItsTextAndMarker) {
    HWND list = Lcd(IDC_LIST);
    RECT rc;
    GetClientRect(list, &rc);
    // Grow a text until it is as wide as the room a submenu entry has.
    const int room = rc.right - TextWidth(u"  >");
    std::u16string text;
    while (TextWidth((text + u"i").c_str()) <= room) text += u"i";
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    AddListItem(list, text.c_str(), TRUE, FALSE);
    AddListItem(list, (text + u"ii").c_str(), TRUE, FALSE);
    AddListItem(list, u"Zebra", FALSE, FALSE);
    AddListItem(list, u"Apple", FALSE, FALSE);  // appended, although it sorts earlier
    EXPECT_EQ(ListText(0), text + u"\t>");
    EXPECT_EQ(ListText(1).substr(ListText(1).size() - 5), u"...\t>");
    EXPECT_EQ(ListText(3), u"Apple");
}

TEST_F(PanelsTest, BatteryGaugeShowsTheChargeInFifteenSteps) {
    test::TempDir supplies;
    std::filesystem::create_directories(supplies.path() / "BAT0");
    std::ofstream(supplies.path() / "BAT0" / "type") << "Battery\n";
    player.device().kernel->powerSupplyDir = supplies.path();
    struct Case {
        int percent;
        int gauge;
    };
    for (const Case& c : {Case{100, 15}, Case{50, 7}, Case{7, 1}, Case{6, 0}}) {
        SCOPED_TRACE(c.percent);
        std::ofstream(supplies.path() / "BAT0" / "capacity") << c.percent << "\n";
        EXPECT_EQ(GetBatteryPercent(), c.percent);
        PaintStatusBar(Lcd(IDC_STATUS), TRUE);
        // The status bar's client area starts at (29, 8); the gauge box is (6, 6)-(21, 12).
        for (int x = 6; x < 21; ++x) {
            EXPECT_EQ(player.ScreenPixel(29 + x, 8 + 8), x < 6 + c.gauge ? 0u : g_app.skinColor)
                << x;
        }
    }
    std::filesystem::remove_all(supplies.path() / "BAT0");
    EXPECT_EQ(GetBatteryPercent(), 100);  // no battery: a full gauge
}

}  // namespace
}  // namespace gyrola::test
