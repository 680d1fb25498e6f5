#include "shell/startup.h"

#include "nav/views.h"
#include "panels/panel_windows.h"
#include "playback/resume.h"
#include "playback/sound.h"
#include "settings/settings.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "shell/main_window.h"
#include "skin/layout.h"
#include "skin/skin.h"

namespace {
constexpr LPCWSTR MAIN_CLASS = u"Main Window";
constexpr LPCWSTR MAIN_TITLE = u"Gyrola";
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    // Only one player runs: a second start brings the running one back and ends.
    HWND running = FindWindowW(MAIN_CLASS, MAIN_TITLE);
    if (running) {
        BringToFront(running);
        return 0;
    }

    g_app.hInst = instance;
    CreateMainWindow(g_app.hInst);
    if (!g_app.hwndMain) return 0;

    SHFullScreen(g_app.hwndMain, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    // Posted before the loop starts, so it is the first message the loop delivers.
    PostMessageW(g_app.hwndMain, WM_DEFERRED_INIT, 0, 0);

    MSG msg = {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void BringToFront(HWND hwnd) {
    // The low bit asks for the window to come forward together with the windows it owns.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(hwnd) | 1));
    ShowWindow(hwnd, SW_SHOW);
}

void CreateMainWindow(HINSTANCE hInst) {
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = hInst;
    wc.hIcon = LoadIconW(hInst, MAKEINTRESOURCEW(IDI_APP));
    wc.lpszClassName = MAIN_CLASS;
    RegisterClassW(&wc);

    GetScreenSize(&g_app.screenWidth, &g_app.screenHeight);

    // WM_CREATE starts the one-second tick while this call runs.
    g_app.hwndMain = CreateWindowExW(0, MAIN_CLASS, MAIN_TITLE, WS_VISIBLE, 0, 0, g_app.screenWidth,
                                     g_app.screenHeight, nullptr, nullptr, hInst, nullptr);
    if (!g_app.hwndMain) {
        MessageBoxW(nullptr, u"Error creating main window", u"Error", MB_OK);
        return;
    }
    RefreshDesktop();
}

void GetScreenSize(int* width, int* height) {
    HDC screen = GetDC(nullptr);
    *width = GetDeviceCaps(screen, HORZRES);
    *height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
}

void RefreshDesktop() {
    HWND desktop = FindWindowW(nullptr, u"Desktop");
    if (desktop) UpdateWindow(desktop);
}

void DeferredInit() {
    LoadSettings();
    g_app.streamOpen = FALSE;
    g_app.queueOrder = nullptr;

    g_app.hdcMain = GetDC(g_app.hwndMain);
    LOGFONTW font = {};
    font.lfHeight = 15;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    StringCchCopyW(font.lfFaceName, LF_FACESIZE, u"System");
    g_app.hfontUi = CreateFontIndirectW(&font);
    g_app.hfontOld = static_cast<HFONT>(SelectObject(g_app.hdcMain, g_app.hfontUi));

    HWND list = CreateWindowExW(
        0, u"LISTBOX", nullptr,
        WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
        LIST_PANEL.left, LIST_PANEL.top, RectWidth(LIST_PANEL), RectHeight(LIST_PANEL),
        g_app.hwndMain, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_LIST)), g_app.hInst,
        nullptr);
    if (!list) {
        MessageBoxW(nullptr, u"Error creating list box window", u"Error", MB_OK);
        return;
    }
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(g_app.hfontUi), 0);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, LIST_ITEM_HEIGHT);
    int tabStop = 80;
    SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));

    CreateStatusPanel(g_app.hInst);
    CreateScrollPanel(g_app.hInst);
    CreateTrackPanel(g_app.hInst);
    CreatePlayPanel(g_app.hInst);
    CreateAboutPanel(g_app.hInst);

    InitGraphics(g_app.hInst);
    ShowMainMenu(list, u"Explore");
    if (InitSound(g_app.hwndMain)) ResumeWhereLeftOff();
}

namespace {
// Deletes a drawing object and forgets its handle, so nothing can use or free it again.
template <typename Handle>
void DeleteHandle(Handle& handle) {
    DeleteObject(handle);
    handle = nullptr;
}

void DeleteMemoryDC(HDC& hdc) {
    DeleteDC(hdc);
    hdc = nullptr;
}
}  // namespace

void ReleaseResources() {
    HBITMAP* bitmaps[] = {
        &g_app.bmpBack,        &g_app.bmpForward, &g_app.bmpPlayPause, &g_app.bmpMenu,
        &g_app.bmpBorder,      &g_app.bmpBattery, &g_app.bmpPause,     &g_app.bmpPlay,
        &g_app.bmpVolDown,     &g_app.bmpShuffle, &g_app.bmpRptOne,    &g_app.bmpRptAll,
        &g_app.bmpThumb,       &g_app.bmpSkip,    &g_app.bmpBackDn,    &g_app.bmpForwardDn,
        &g_app.bmpPlayPauseDn, &g_app.bmpMenuDn,  &g_app.bmpBkgrd,
    };
    for (HBITMAP* bitmap : bitmaps) DeleteHandle(*bitmap);

    // A bitmap goes only after the memory context that holds it.
    DeleteMemoryDC(g_app.hdcBack);
    DeleteHandle(g_app.hbmBack);
    DeleteMemoryDC(g_app.hdcThumbSave);
    DeleteHandle(g_app.hbmThumbSave);

    // The font that hfontUi replaced belongs to the platform and is only put back.
    if (g_app.hfontOld) SelectObject(g_app.hdcMain, g_app.hfontOld);
    DeleteHandle(g_app.hfontUi);
    g_app.hfontOld = nullptr;

    DeleteHandle(g_app.skinBrush);

    if (g_app.queueOrder) {
        LocalFree(g_app.queueOrder);
        g_app.queueOrder = nullptr;
    }
    g_app.queueCount = 0;  // no queue without its order, for what is dispatched until the end
    g_app.queuePos = 0;

    ReleaseDC(g_app.hwndMain, g_app.hdcMain);
    g_app.hdcMain = nullptr;
}
