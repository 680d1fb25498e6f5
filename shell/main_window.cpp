/*
 * Turns each message of the main window into a call on the subsystem that handles it, then
 * publishes the player's state. MainWndProc wraps HandleMessage, so publishing also follows a
 * message sent while another is still being handled. The program ends through WM_DESTROY, reached
 * either from Quit, which saves the settings first, or from WM_CLOSE, which falls to
 * DefWindowProcW and saves none.
 */
#include "shell/main_window.h"

#include "playback/resume.h"
#include "playback/stream.h"
#include "remote/remote.h"
#include "settings/settings.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "shell/keys_tick.h"
#include "shell/pen.h"
#include "shell/startup.h"
#include "skin/face.h"

namespace {

// Takes the whole screen again and shows the face; the LCD windows are clipped out.
void OnPaint(HWND hwnd) {
    SHFullScreen(g_app.hwndMain, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    PAINTSTRUCT ps;
    // Validates the update region; without this WM_PAINT would keep coming.
    BeginPaint(hwnd, &ps);
    PaintSkin(ps.hdc);
    EndPaint(hwnd, &ps);
}

// The quit command: the one end of the program that saves the settings.
void Quit() {
    SaveSettings();
    // The queue must still be whole here: ReleaseResources frees queueOrder and zeroes queueCount.
    SaveResumePointAtEnd();
    ReleaseResources();
    if (g_app.tickTimer) {
        KillTimer(g_app.hwndMain, IDT_TICK);
        g_app.tickTimer = 0;
    }
    // Sends WM_DESTROY before returning, so HandleMessage runs again inside Quit, with the
    // resources already released.
    DestroyWindow(g_app.hwndMain);
}

// The high word holds a control's notification, the low word the id: list focus arrives as
// 0x00040006, giving LBN_SETFOCUS (4) and IDC_LIST (6), so Quit is not called.
void OnCommand(WPARAM wParam) {
    if (HIWORD(wParam) == LBN_SETFOCUS) OnListFocus();
    if (LOWORD(wParam) == IDM_QUIT) Quit();
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // Uses hwnd because hwndMain is assigned only after CreateWindowExW returns.
            g_app.tickTimer = SetTimer(hwnd, IDT_TICK, 1000, nullptr);
            return 0;
        case WM_DESTROY:
            // Every end keeps the place, WM_CLOSE's too; after Quit nothing is left to keep.
            SaveResumePointAtEnd();
            PostQuitMessage(0);
            return 0;
        case WM_ACTIVATE:
            OnActivate(wParam);
            return 0;
        case WM_PAINT:
            OnPaint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(wParam);
            return 0;
        case WM_COMMAND:
            OnCommand(wParam);
            return 0;
        case WM_TIMER:
            OnTick();
            return 0;
        case WM_CTLCOLORLISTBOX:
            // Transparent text lets the returned brush show behind the list's items; g_app keeps
            // ownership of the brush.
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(g_app.skinBrush);
        case WM_MOUSEMOVE:
            OnPenMove(lParam);
            return 0;
        case WM_LBUTTONDOWN:
            OnPenDown(lParam);
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(lParam);
            return 0;
        case WM_REQUEST_CLOSE:
            // Posted, so the sender gets its answer before the window is destroyed.
            PostMessageW(g_app.hwndMain, WM_CLOSE, 0, 0);
            return 0;
        case WM_DEFERRED_INIT:
            DeferredInit();
            return 0;
        case WM_STREAM_END:
            HandleStreamEnd(reinterpret_cast<FSOUND_STREAM*>(lParam));
            return 0;
        case WM_APPCOMMAND:
            OnAppCommand(lParam);
            return TRUE;
        case WM_MEDIA_SEEK:
        case WM_MEDIA_SETPOSITION:
        case WM_MEDIA_SETVOLUME:
        case WM_MEDIA_SETLOOP:
        case WM_MEDIA_SETSHUFFLE:
        case WM_MEDIA_RAISE:
        case WM_MEDIA_QUIT:
            OnMediaCommand(message, wParam, lParam);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = HandleMessage(hwnd, message, wParam, lParam);
    // Whatever the message changed reaches the desktop's media controls.
    PublishPlayerInfo();
    return result;
}
