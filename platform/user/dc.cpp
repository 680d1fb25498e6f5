// Contexts for drawing on windows: GetDC, ReleaseDC, BeginPaint and EndPaint.
#include <algorithm>

#include "gdi/screen_dc.h"
#include "user/geometry.h"
#include "user/paint.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {

// Makes a context for `hwnd` (null: the screen) and keeps it so that its clip follows the
// window arrangement until it is released.
HDC HandOut(UserState& user, HWND hwnd, bool paint, Region paintArea) {
    const Screen& screen = user.device.screen;
    HDC hdc = CreateScreenDC(POINT{0, 0}, {RECT{0, 0, screen.width, screen.height}});
    if (!hdc) return nullptr;
    user.dcs.push_back({hdc, hwnd, paint, std::move(paintArea)});
    if (hwnd) RefreshContexts(user);
    return hdc;
}

bool Release(UserState& user, HDC hdc, bool paint) {
    auto it = std::find_if(user.dcs.begin(), user.dcs.end(),
                           [&](const HeldDc& dc) { return dc.hdc == hdc && dc.paint == paint; });
    if (it == user.dcs.end()) return false;
    user.dcs.erase(it);
    DestroyScreenDC(hdc);
    return true;
}

}  // namespace

}  // namespace gyrola::device

/// A context for the window's visible client area (NULL window: the whole screen); NULL on failure.
HDC GetDC(HWND hwnd) {
    using namespace gyrola::device;
    UserState& user = User();
    if (hwnd && !user.windows.Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return HandOut(user, hwnd, false, {});
}

/// Releases a context from GetDC; 0 when it is not one.
int ReleaseDC(HWND, HDC hdc) {
    using namespace gyrola::device;
    return Release(User(), hdc, false) ? 1 : 0;
}

/// Takes and validates the update region, erases if asked, and returns a context limited to it;
/// NULL on failure.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    using namespace gyrola::device;
    UserState& user = User();
    Window* w = user.windows.Find(hwnd);
    if (!w || !ps) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The update region is taken, and the window validated, before the erase.
    Region area = std::move(w->update);
    w->update.Clear();
    const bool erase = w->erase;
    w->erase = false;
    *ps = PAINTSTRUCT{};
    ps->rcPaint = area.Bounds();
    HDC hdc = HandOut(user, hwnd, true, std::move(area));
    if (!hdc) return nullptr;
    ps->hdc = hdc;
    if (erase)
        ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
    return hdc;
}

/// Releases BeginPaint's context.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    using namespace gyrola::device;
    if (ps) Release(User(), ps->hdc, true);
    return TRUE;
}
