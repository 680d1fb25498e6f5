// The views and the three menus, walked with the centre and MENU buttons.
#include <gtest/gtest.h>

#include "nav/views.h"
#include "nav_helpers.h"
#include "skin/layout.h"

namespace gyrola::test {
namespace {

using Texts = std::vector<std::u16string>;

// Center, Menu and Choose come from NavTest and pump the message queue before returning, so the
// expectations see the list and views after the queued messages have been handled.
class MenusTest : public NavTest {
  protected:
    void SetUp() override { ASSERT_TRUE(player.Start()); }
};

// The list while no stream is open and no last folder is offered. Last Played would come in at
// index 1 and Playing at the end. The tab and > belong to the text, because Choose looks for an
// exact match.
const Texts kMainMenu = {u"Explore\t>", u"Settings\t>", u"Hide", u"Display Off", u"Quit"};

TEST_F(MenusTest, StartsOnTheMainMenuWithExploreSelected) {
    EXPECT_EQ(ListTexts(), kMainMenu);
    EXPECT_EQ(ListSelection(), 0);
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(Title(), u"Gyrola");
}

TEST_F(MenusTest, CentreAndMenuWalkTheMenus) {
    struct Step {
        const char* what;
        std::function<void()> action;
        Texts texts;
        int selection;
        ListMode mode;
        std::u16string title;
    };
    // Two spaces stand between a setting and its value, and a changed value changes the entry's
    // text, so a later Choose has to name the value shown at that moment.
    const Texts settings = {u"About\t>", u"Skins\t>", u"Shuffle  Off", u"Repeat  Off"};
    const Texts skins = {u"Classic", u"Plastic"};
    // The actions run later, but the expected values are fixed while this table is built:
    // g_app.skin is read before the first step, so the Skins step expects the skin in use at the
    // start. Going back selects the entry that led into the submenu, row 1 for both Skins and
    // Settings. The later repeat steps press the centre alone, since row 3 stays selected while
    // its text changes.
    const std::vector<Step> steps = {
        {"Settings chosen", [&] { Choose(u"Settings\t>"); }, settings, 0, LIST_SETTINGS,
         u"Settings"},
        {"Skins chosen", [&] { Choose(u"Skins\t>"); }, skins, g_app.skin, LIST_SKINS, u"Skins"},
        {"MENU from skins", [&] { Menu(); }, settings, 1, LIST_SETTINGS, u"Settings"},
        {"shuffle toggled",
         [&] { Choose(u"Shuffle  Off"); },
         {u"About\t>", u"Skins\t>", u"Shuffle  On", u"Repeat  Off"},
         2,
         LIST_SETTINGS,
         u"Settings"},
        {"repeat toggled",
         [&] { Choose(u"Repeat  Off"); },
         {u"About\t>", u"Skins\t>", u"Shuffle  On", u"Repeat  One"},
         3,
         LIST_SETTINGS,
         u"Settings"},
        {"repeat again",
         [&] { Center(); },
         {u"About\t>", u"Skins\t>", u"Shuffle  On", u"Repeat  All"},
         3,
         LIST_SETTINGS,
         u"Settings"},
        {"repeat wraps",
         [&] { Center(); },
         {u"About\t>", u"Skins\t>", u"Shuffle  On", u"Repeat  Off"},
         3,
         LIST_SETTINGS,
         u"Settings"},
        {"MENU from settings", [&] { Menu(); }, kMainMenu, 1, LIST_MAIN_MENU, u"Gyrola"},
        {"MENU in the main menu", [&] { Menu(); }, kMainMenu, 1, LIST_MAIN_MENU, u"Gyrola"},
    };
    // Each step starts from the menu, selection and settings the previous one left, so the steps
    // can't be reordered or run singly.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        EXPECT_EQ(ListTexts(), step.texts);
        EXPECT_EQ(ListSelection(), step.selection);
        EXPECT_EQ(g_app.listMode, step.mode);
        EXPECT_EQ(Title(), step.title);
    }
}

TEST_F(MenusTest, AboutViewShowsItsPanelAndMenuReturnsToAbout) {
    Choose(u"Settings\t>");
    Choose(u"About\t>");
    EXPECT_EQ(g_app.viewState, VIEW_ABOUT);
    EXPECT_EQ(Title(), u"About");
    EXPECT_TRUE(IsWindowVisible(Lcd(IDC_ABOUT)));
    EXPECT_FALSE(IsWindowVisible(Lcd(IDC_LIST)));
    EXPECT_FALSE(IsWindowVisible(Lcd(IDC_SCROLL)));
    Center();  // does nothing in the about view
    EXPECT_EQ(g_app.viewState, VIEW_ABOUT);
    Menu();
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_FALSE(IsWindowVisible(Lcd(IDC_ABOUT)));
    EXPECT_TRUE(IsWindowVisible(Lcd(IDC_LIST)));
    EXPECT_EQ(g_app.listMode, LIST_SETTINGS);
    EXPECT_EQ(ListSelection(), 0);
}

TEST_F(MenusTest, RepeatModeOutsideItsRangeLeavesThreeSettings) {
    // Set before Settings is chosen, because opening that menu is what builds its entries from the
    // current modes.
    g_app.repeatMode = static_cast<RepeatMode>(7);
    Choose(u"Settings\t>");
    EXPECT_EQ(ListTexts(), (Texts{u"About\t>", u"Skins\t>", u"Shuffle  Off"}));
}

TEST_F(MenusTest, SkinSwitchRepaintsFaceAndPanelsInTheNewSkin) {
    // Assigning the field repaints nothing; choosing Classic below applies the skin through the
    // menu, so that the pixel read afterwards belongs to it.
    g_app.skin = SKIN_CLASSIC;
    Choose(u"Settings\t>");
    Choose(u"Skins\t>");
    Choose(u"Classic");
    const COLORREF classicFace = player.ScreenPixel(5, 5);
    Choose(u"Plastic");
    EXPECT_EQ(g_app.skin, SKIN_PLASTIC);
    // A COLORREF holds blue, green and red from the high byte down: 0x91FDFE is red FE, green FD
    // and blue 91, a light yellow.
    EXPECT_EQ(g_app.skinColor, 0x91FDFEu);
    EXPECT_EQ(g_app.listMode, LIST_SKINS);
    EXPECT_EQ(ListSelection(), 1);
    EXPECT_NE(player.ScreenPixel(5, 5), classicFace);
    // The list's background and the status bar's are erased in the new panel colour.
    EXPECT_EQ(player.ScreenPixel(LIST_PANEL.left + 170, LIST_PANEL.top + 85), 0x91FDFEu);
    EXPECT_EQ(player.ScreenPixel(STATUS_PANEL.left + 2, STATUS_PANEL.top + 2), 0x91FDFEu);
}

TEST_F(MenusTest, LastPlayedIsOfferedOnlyForAnExistingFolderBelowTheRoot) {
    std::filesystem::create_directories(player.test().storage() / "Music");
    struct Case {
        const char16_t* lastFolder;
        bool offered;
    };
    // The root exists too but is not offered, nor is an empty path. An absent entry gives -1 from
    // IndexOf, so comparing with 1 checks both its presence and its place right after Explore.
    for (const Case& c : {Case{u"\\Music\\", true}, Case{u"\\Gone\\", false}, Case{u"\\", false},
                          Case{u"", false}}) {
        StringCchCopyW(g_app.lastFolder, PATH_CAPACITY, c.lastFolder);
        ShowMainMenu(Lcd(IDC_LIST), u"Explore");
        EXPECT_EQ(IndexOf(u"Last Played\t>") == 1, c.offered) << std::string(
            c.lastFolder, c.lastFolder + std::char_traits<char16_t>::length(c.lastFolder));
    }
    // The last case left the folder empty, so it is set again and the menu rebuilt before the
    // entry can be chosen.
    StringCchCopyW(g_app.lastFolder, PATH_CAPACITY, u"\\Music\\");
    ShowMainMenu(Lcd(IDC_LIST), u"Explore");
    Choose(u"Last Played\t>");
    EXPECT_EQ(Title(), u"Last Played");
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\Music\\");
    EXPECT_EQ(g_app.listMode, LIST_BROWSER);
}

TEST_F(MenusTest, PlayingEntryAndListFocusWhileAStreamIsOpen) {
    // Only the flag is raised here, with no track started; the menu is then rebuilt to take it up.
    g_app.streamOpen = TRUE;
    ShowMainMenu(Lcd(IDC_LIST), u"Playing");
    ASSERT_EQ(ListTexts().back(), u"Playing\t>");
    // Five fixed entries fill rows 0 to 4, which puts Playing at 5, already selected for the
    // centre press that follows.
    EXPECT_EQ(ListSelection(), 5);
    Center();
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    EXPECT_EQ(g_app.listMode, LIST_NOW_PLAYING);
    EXPECT_EQ(Title(), u"Playing");
    EXPECT_TRUE(IsWindowVisible(Lcd(IDC_TRACK)));
    EXPECT_TRUE(IsWindowVisible(Lcd(IDC_PLAY)));
    // The centre button cycles the now-playing and seek views; volume goes back, never to seek.
    Center();
    EXPECT_EQ(g_app.viewState, VIEW_SEEK);
    Center();
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    // Set by hand, since the centre button's own cycle never passes through the volume view.
    g_app.viewState = VIEW_VOLUME;
    Center();
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    Menu();
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);
    EXPECT_EQ(ListText(ListSelection()), u"Playing\t>");
    // A tap on the list while the stream is open brings the now-playing screen back.
    player.Tap(LIST_PANEL.left + 20, LIST_PANEL.top + 5);
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    EXPECT_EQ(g_app.listMode, LIST_NOW_PLAYING);
    // Windows sends key messages to the window with the focus, so the main window must have it
    // back after a tap on the list box.
    EXPECT_EQ(GetFocus(), g_app.hwndMain);
}

TEST_F(MenusTest, ListTapWithoutAStreamOnlySelects) {
    // Two whole rows and 5 pixels down lies inside the third row, index 2. That is Hide, which the
    // tap must select without carrying it out.
    player.Tap(LIST_PANEL.left + 20, LIST_PANEL.top + LIST_ITEM_HEIGHT * 2 + 5);
    EXPECT_EQ(ListSelection(), 2);
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(GetFocus(), g_app.hwndMain);
}

}  // namespace
}  // namespace gyrola::test
