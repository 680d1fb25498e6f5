#include "user/paint.h"

#include <algorithm>

#include "gdi/screen_dc.h"
#include "user/desktop.h"
#include "user/geometry.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {

Region FramePixels(const UserState& user, const Window& w) {
    if (!FrameWidth(w)) return {};
    Region frame = VisibleWindow(user, w);
    frame.Subtract(ClientOnScreen(user, w));
    return frame;
}

// Draws the 1-pixel frame of a WS_BORDER window where it was just uncovered.
void DrawFrame(const Region& pixels, const RECT& windowOnScreen) {
    if (pixels.Empty()) return;
    HDC hdc = CreateScreenDC(POINT{0, 0}, pixels.Rects());
    if (!hdc) return;
    FillRect(hdc, &windowOnScreen, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DestroyScreenDC(hdc);
}

void InvalidateArea(HWND hwnd, const RECT* rect, BOOL erase) {
    UserState& user = User();
    Window* w = user.windows.Find(hwnd);
    if (!w || !IsShown(user, *w)) return;
    Region area(ClientRect(*w));
    if (rect) area.Intersect(*rect);
    Invalidate(*w, area, erase);
}

}  // namespace

void Invalidate(Window& w, const Region& area, bool erase) {
    if (area.Empty()) return;
    w.update.Add(area);
    w.erase = w.erase || erase;
}

Rearrangement::Rearrangement(UserState& user) : user_(user), desktopBefore_(DesktopArea(user)) {
    for (HWND hwnd : AllWindows(user)) {
        const Window* w = user.windows.Find(hwnd);
        before_.push_back({hwnd, VisibleClient(user, *w), FramePixels(user, *w)});
    }
}

Rearrangement::~Rearrangement() {
    for (HWND hwnd : AllWindows(user_)) {
        Window* w = user_.windows.Find(hwnd);
        if (!IsShown(user_, *w)) {
            w->update.Clear();
            w->erase = false;
            continue;
        }
        Region client = VisibleClient(user_, *w);
        Region frame = FramePixels(user_, *w);
        auto seen = std::find_if(before_.begin(), before_.end(),
                                 [&](const Seen& s) { return s.hwnd == hwnd; });
        if (seen != before_.end()) {
            client.Subtract(seen->client);
            frame.Subtract(seen->frame);
        }
        const RECT origin = ClientOnScreen(user_, *w);
        client.Offset(-origin.left, -origin.top);
        Invalidate(*w, client, true);
        DrawFrame(frame, WindowOnScreen(user_, *w));
    }
    DesktopChanged(user_, desktopBefore_);
    RefreshContexts(user_);
    PublishWindows(user_);
}

HWND WindowToPaint(const UserState& user, const MessageFilter& filter) {
    if (!filter.AcceptsMessage(WM_PAINT)) return nullptr;
    for (HWND hwnd : AllWindows(user)) {
        const Window* w = user.windows.Find(hwnd);
        if (!w->update.Empty() && filter.AcceptsWindow(hwnd) && IsShown(user, *w)) return hwnd;
    }
    return nullptr;
}

void RefreshContexts(UserState& user) {
    for (HeldDc& dc : user.dcs) {
        if (!dc.hwnd) continue;
        const Window* w = user.windows.Find(dc.hwnd);
        if (!w) {
            // The window is gone: its context draws nothing until it is released.
            SetScreenDCClip(dc.hdc, POINT{0, 0}, {});
            continue;
        }
        const RECT client = ClientOnScreen(user, *w);
        Region clip = VisibleClient(user, *w);
        if (dc.paint) {
            Region area = dc.paintArea;
            area.Offset(client.left, client.top);
            clip.Intersect(area);
        }
        SetScreenDCClip(dc.hdc, POINT{client.left, client.top}, clip.Rects());
    }
}

}  // namespace gyrola::device

// Invalidating a parent leaves its children alone: every window here clips its children, as
// WS_CLIPCHILDREN would on Win32.
/// Adds a client rectangle (NULL: all of it) to the window's update region; FALSE for an unknown
/// window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    using namespace gyrola::device;
    UserState& user = User();
    if (!hwnd) {
        // Every window: `rect` is then in screen coordinates.
        for (HWND each : AllWindows(user)) {
            const Window* w = user.windows.Find(each);
            RECT area = ClientRect(*w);
            if (rect) {
                const RECT client = ClientOnScreen(user, *w);
                RECT r = *rect;
                OffsetRect(&r, -client.left, -client.top);
                area = CommonRect(area, r);
            }
            InvalidateArea(each, &area, erase);
        }
        return TRUE;
    }
    if (!user.windows.Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateArea(hwnd, rect, erase);
    return TRUE;
}

/// Takes a client rectangle (NULL: all of it) out of the window's update region; FALSE for an
/// unknown window.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    using namespace gyrola::device;
    UserState& user = User();
    // As on Win32, no window means: repaint every window.
    if (!hwnd) return InvalidateRect(nullptr, nullptr, TRUE);
    Window* w = user.windows.Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect) {
        w->update.Subtract(*rect);
    } else {
        w->update.Clear();
    }
    if (w->update.Empty()) w->erase = false;
    return TRUE;
}

/// Sends WM_PAINT now to the window and its descendants that need painting; FALSE for an unknown
/// window.
BOOL UpdateWindow(HWND hwnd) {
    using namespace gyrola::device;
    UserState& user = User();
    if (!user.windows.Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The window first, then its descendants; each is looked up again since a paint handler
    // may destroy windows.
    for (HWND each : Subtree(user, hwnd)) {
        const Window* w = user.windows.Find(each);
        if (w && !w->update.Empty() && IsShown(user, *w)) SendMessageW(each, WM_PAINT, 0, 0);
    }
    return TRUE;
}
