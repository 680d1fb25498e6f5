#include "panels/panel_windows.h"

#include "nav/menu_list.h"
#include "panels/about_panel.h"
#include "panels/play_panel.h"
#include "panels/status_bar.h"
#include "panels/track_panel.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "skin/layout.h"

namespace {

using Painter = void (*)(HWND panel);

// Registers a panel class and creates its one window at its fixed place over the face. The
// panels are true child windows of the main window, so GetDlgItem finds them by id and the
// face's painting is clipped around them.
void CreatePanel(HINSTANCE hInst, LPCWSTR className, WNDPROC proc, int id, DWORD style,
                 const RECT& place) {
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = hInst;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    CreateWindowExW(0, className, u"Gyrola", WS_CHILD | style, place.left, place.top,
                    RectWidth(place), RectHeight(place), g_app.hwndMain,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), hInst, nullptr);
}

// What every panel does: erase in the skin colour, paint through its painter.
LRESULT PanelMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Painter paint) {
    switch (message) {
        case WM_PAINT: {
            // The painter takes its own context; BeginPaint and EndPaint only validate.
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            paint(hwnd);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT rect;
            GetClientRect(hwnd, &rect);
            FillRect(reinterpret_cast<HDC>(wParam), &rect, g_app.skinBrush);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void CreateStatusPanel(HINSTANCE hInst) {
    CreatePanel(hInst, u"Status Window", StatusWndProc, IDC_STATUS, WS_VISIBLE, STATUS_PANEL);
}

void CreateScrollPanel(HINSTANCE hInst) {
    CreatePanel(hInst, u"Scroll Window", ScrollWndProc, IDC_SCROLL, WS_VISIBLE | WS_BORDER,
                SCROLL_PANEL);
}

void CreateTrackPanel(HINSTANCE hInst) {
    CreatePanel(hInst, u"Track Window", TrackWndProc, IDC_TRACK, 0, TRACK_PANEL);
}

void CreatePlayPanel(HINSTANCE hInst) {
    CreatePanel(hInst, u"Play Window", PlayWndProc, IDC_PLAY, 0, PLAY_PANEL);
}

void CreateAboutPanel(HINSTANCE hInst) {
    CreatePanel(hInst, u"About Window", AboutWndProc, IDC_ABOUT, 0, ABOUT_PANEL);
}

LRESULT CALLBACK StatusWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelMessage(hwnd, message, wParam, lParam,
                        [](HWND panel) { PaintStatusBar(panel, FALSE); });
}

LRESULT CALLBACK ScrollWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelMessage(hwnd, message, wParam, lParam, PaintScrollIndicator);
}

LRESULT CALLBACK TrackWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelMessage(hwnd, message, wParam, lParam,
                        [](HWND panel) { PaintTrackPanel(panel, FALSE); });
}

LRESULT CALLBACK PlayWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelMessage(hwnd, message, wParam, lParam,
                        [](HWND panel) { PaintPlayPanel(panel, FALSE); });
}

LRESULT CALLBACK AboutWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelMessage(hwnd, message, wParam, lParam, PaintAboutPanel);
}
