/*
 * Moves the user between the views and the menus. Two fields of g_app hold the current place:
 * viewState tells which panels are shown, listMode what the list box holds. The centre button
 * chooses by viewState and, in the list view, by listMode, then hands the selected row to the
 * matching activate function, which carries it out or fills the list with the next menu. The MENU
 * button goes one step back, mostly by listMode. The functions that fill the list also set
 * listMode, so that the next press is understood.
 */
#include "nav/views.h"

#include <initializer_list>

#include "nav/browser.h"
#include "nav/menu_list.h"
#include "panels/draw_helpers.h"
#include "panels/status_bar.h"
#include "settings/display_power.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "skin/skin.h"

namespace {

HWND Panel(int id) {
    return GetDlgItem(g_app.hwndMain, id);
}

// Only stores the text, cut to the buffer when too long; the caller has to get the status bar
// painted.
void SetTitle(LPCWSTR title) {
    StringCchCopyW(g_app.titleText, TEXT_CAPACITY, title);
}

// A new title that the status bar's own paint picks up.
void SetTitleLater(LPCWSTR title) {
    SetTitle(title);
    InvalidateRect(Panel(IDC_STATUS), nullptr, TRUE);
}

void ShowPanels(std::initializer_list<int> hide, std::initializer_list<int> show) {
    for (int id : hide) ShowWindow(Panel(id), SW_HIDE);
    for (int id : show) ShowWindow(Panel(id), SW_SHOW);
}

// "Last Played" is offered while lastFolder names a folder that still exists.
bool LastFolderExists() {
    const int length = lstrlenW(g_app.lastFolder);
    if (length == 0) return false;
    WCHAR folder[PATH_CAPACITY];
    // The closing "\" is dropped because FindFirstFileW fails on a path that ends with one:
    // "\Music\" is looked up as "\Music".
    StringCchCopyNW(folder, PATH_CAPACITY, g_app.lastFolder, static_cast<size_t>(length - 1));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

void BrowseFrom(HWND list, LPCWSTR folder, LPCWSTR title) {
    StringCchCopyW(g_app.browsePath, PATH_CAPACITY, folder);
    SetTitleLater(title);
    ListFolder(list, g_app.browsePath);
    // In an empty folder there is no row 0, so nothing is selected and the centre button then does
    // nothing.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
}

}  // namespace

// Leaves listMode alone: a file started from the browser keeps LIST_BROWSER, so MENU goes back to
// its folder, while the main menu sets LIST_NOW_PLAYING after this call.
void ShowNowPlaying() {
    SetTitle(u"Playing");
    PaintStatusBar(Panel(IDC_STATUS), TRUE);
    ShowPanels({IDC_LIST, IDC_SCROLL}, {IDC_TRACK, IDC_PLAY});
    g_app.viewState = VIEW_NOW_PLAYING;
}

void ShowList() {
    ShowPanels({IDC_TRACK, IDC_PLAY}, {IDC_LIST, IDC_SCROLL});
    g_app.viewState = VIEW_LIST;
}

void ShowAbout() {
    SetTitle(u"About");
    PaintStatusBar(Panel(IDC_STATUS), TRUE);
    ShowPanels({IDC_LIST, IDC_SCROLL}, {IDC_ABOUT});
    g_app.viewState = VIEW_ABOUT;
}

void HideAbout() {
    ShowPanels({IDC_ABOUT}, {IDC_LIST, IDC_SCROLL});
    g_app.viewState = VIEW_LIST;
}

void ShowMainMenu(HWND list, LPCWSTR selectText) {
    SetTitleLater(u"Gyrola");
    BeginListRefill(list);
    AddListItem(list, u"Explore", TRUE, FALSE);
    if (LastFolderExists()) AddListItem(list, u"Last Played", TRUE, FALSE);
    AddListItem(list, u"Settings", TRUE, FALSE);
    AddListItem(list, u"Hide", FALSE, FALSE);
    AddListItem(list, u"Display Off", FALSE, FALSE);
    AddListItem(list, u"Quit", FALSE, FALSE);
    if (g_app.streamOpen) AddListItem(list, u"Playing", TRUE, FALSE);
    // LB_SELECTSTRING matches the beginning of an entry, so the "\t>" marker can be left out. When
    // the entry is not in the list, as "Playing" without an open stream, no row is selected.
    SendMessageW(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(selectText));
    EndListRefill(list);
    g_app.listMode = LIST_MAIN_MENU;
}

// The rows are About 0, Skins 1, Shuffle 2 and Repeat 3; OnMenuButton counts on 1 being Skins.
void ShowSettingsMenu(HWND list, int selectIndex) {
    SetTitleLater(u"Settings");
    BeginListRefill(list);
    AddListItem(list, u"About", TRUE, FALSE);
    AddListItem(list, u"Skins", TRUE, FALSE);
    AddListItem(list, g_app.shuffle ? u"Shuffle  On" : u"Shuffle  Off", FALSE, FALSE);
    switch (g_app.repeatMode) {
        case REPEAT_OFF:
            AddListItem(list, u"Repeat  Off", FALSE, FALSE);
            break;
        case REPEAT_ONE:
            AddListItem(list, u"Repeat  One", FALSE, FALSE);
            break;
        case REPEAT_ALL:
            AddListItem(list, u"Repeat  All", FALSE, FALSE);
            break;
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selectIndex), 0);
    EndListRefill(list);
    g_app.listMode = LIST_SETTINGS;
}

// SettingsActivate passes g_app.skin as `selectIndex`, so the rows have to stand in the order of
// the skin values.
void ShowSkinsMenu(HWND list, int selectIndex) {
    SetTitleLater(u"Skins");
    BeginListRefill(list);
    AddListItem(list, u"Classic", FALSE, FALSE);
    AddListItem(list, u"Plastic", FALSE, FALSE);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selectIndex), 0);
    EndListRefill(list);
    g_app.listMode = LIST_SKINS;
}

// Chooses by first letter, not by index, since "Last Played" may be absent and the rows below it
// then move up. Each entry therefore needs a first letter of its own; an empty text reaches the
// default.
void MainMenuActivate(HWND list, int index) {
    WCHAR text[TEXT_CAPACITY];
    GetListText(list, index, text, TEXT_CAPACITY);
    switch (text[0]) {
        case u'E':
            BrowseFrom(list, u"\\", u"Explore");
            break;
        case u'L':
            BrowseFrom(list, g_app.lastFolder, u"Last Played");
            break;
        case u'S':
            ShowSettingsMenu(list, 0);
            break;
        case u'H':
            ShowWindow(g_app.hwndMain, SW_HIDE);
            break;
        case u'D':
            SetDisplayPower(FALSE);
            break;
        case u'Q':
            SendMessageW(g_app.hwndMain, WM_COMMAND, IDM_QUIT, 0);
            break;
        case u'P':
            ShowNowPlaying();
            g_app.listMode = LIST_NOW_PLAYING;
            break;
        default:
            break;
    }
}

void SettingsActivate(HWND list, int index) {
    WCHAR text[TEXT_CAPACITY];
    GetListText(list, index, text, TEXT_CAPACITY);
    switch (text[0]) {
        case u'A':
            ShowAbout();
            break;
        case u'R':
            // One past REPEAT_ALL wraps to REPEAT_OFF, so REPEAT_ALL has to stay the highest mode.
            g_app.repeatMode = g_app.repeatMode + 1 > REPEAT_ALL
                                   ? REPEAT_OFF
                                   : static_cast<RepeatMode>(g_app.repeatMode + 1);
            ShowSettingsMenu(list, index);
            break;
        case u'S':
            // Skins and Shuffle share the letter S, so the whole text, marker included, decides.
            if (lstrcmpW(text, u"Skins\t>") == 0) {
                ShowSkinsMenu(list, g_app.skin);
            } else {
                g_app.shuffle = g_app.shuffle ? 0 : 1;
                // The refill shows the new state in the entry's text, and `index` keeps the same
                // row selected.
                ShowSettingsMenu(list, index);
            }
            break;
        default:
            break;
    }
}

void SkinsActivate(HWND list, int index) {
    WCHAR text[TEXT_CAPACITY];
    GetListText(list, index, text, TEXT_CAPACITY);
    if (text[0] == u'C') g_app.skin = SKIN_CLASSIC;
    if (text[0] == u'P') g_app.skin = SKIN_PLASTIC;
    LoadSkin(g_app.hInst);
    // The panels are child windows that the main window's painting is clipped around, so those
    // visible beside the list are invalidated one by one.
    InvalidateRect(g_app.hwndMain, nullptr, TRUE);
    InvalidateRect(list, nullptr, TRUE);
    InvalidateRect(Panel(IDC_SCROLL), nullptr, TRUE);
    InvalidateRect(Panel(IDC_STATUS), nullptr, TRUE);
}

void OnCenterButton() {
    switch (g_app.viewState) {
        case VIEW_VOLUME:
        case VIEW_SEEK:
            g_app.viewState = VIEW_NOW_PLAYING;
            InvalidateRect(Panel(IDC_PLAY), nullptr, TRUE);
            break;
        case VIEW_NOW_PLAYING:
            g_app.viewState = VIEW_SEEK;
            InvalidateRect(Panel(IDC_PLAY), nullptr, TRUE);
            break;
        case VIEW_LIST: {
            HWND list = Panel(IDC_LIST);
            const int index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
            if (index == LB_ERR) return;
            switch (g_app.listMode) {
                case LIST_MAIN_MENU:
                    MainMenuActivate(list, index);
                    break;
                case LIST_BROWSER:
                    BrowserActivate(list, index, TRUE);
                    break;
                case LIST_SETTINGS:
                    SettingsActivate(list, index);
                    break;
                case LIST_SKINS:
                    SkinsActivate(list, index);
                    break;
                case LIST_NOW_PLAYING:
                    break;
            }
            break;
        }
        case VIEW_ABOUT:
            break;
    }
}

void OnMenuButton() {
    HWND list = Panel(IDC_LIST);
    // Tested ahead of the view: while a file started from a folder plays, the mode is still
    // LIST_BROWSER, and GoUp itself switches back to the list.
    if (g_app.listMode == LIST_BROWSER) {
        BrowserActivate(list, 0, FALSE);
    } else if (g_app.viewState == VIEW_ABOUT) {
        // The mode is still LIST_SETTINGS here, so this case has to come before that one;
        // otherwise MENU would fill the main menu with the about panel still showing.
        HideAbout();
        ShowSettingsMenu(list, 0);
    } else if (g_app.listMode == LIST_SETTINGS) {
        ShowMainMenu(list, u"Settings");
    } else if (g_app.listMode == LIST_SKINS) {
        ShowSettingsMenu(list, 1);
    } else if (g_app.listMode == LIST_NOW_PLAYING) {
        FillRectColor(Panel(IDC_PLAY), g_app.skinColor, nullptr);
        // Reached from the seek and volume views as well, since only listMode is tested; ShowList
        // resets viewState for all of them.
        ShowList();
        ShowMainMenu(list, u"Playing");
    }
}
