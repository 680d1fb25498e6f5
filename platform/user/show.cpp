// Visibility and activation: ShowWindow, IsWindowVisible and SetForegroundWindow.
#include <algorithm>

#include "kernel/instance.h"
#include "user/geometry.h"
#include "user/paint.h"
#include "user/windowing.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {

void Raise(UserState& user, HWND hwnd) {
    std::vector<HWND>& order = user.windows.TopLevel();
    if (!order.empty() && order.front() == hwnd) return;
    Rearrangement change(user);
    std::erase(order, hwnd);
    order.insert(order.begin(), hwnd);
}

}  // namespace

void Activate(UserState& user, HWND hwnd, WORD how) {
    if (hwnd) Raise(user, hwnd);
    const HWND old = user.active;
    if (old == hwnd) return;
    user.active = hwnd;
    if (user.windows.Find(old)) {
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    }
    if (user.windows.Find(hwnd)) {
        SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
    }
}

void ActivateNext(UserState& user) {
    for (HWND hwnd : user.windows.TopLevel()) {
        const Window* w = user.windows.Find(hwnd);
        if (w && (w->style & WS_VISIBLE) && !w->destroying) {
            Activate(user, hwnd, WA_ACTIVE);
            return;
        }
    }
    Activate(user, nullptr, WA_INACTIVE);
}

bool IsInside(const UserState& user, HWND hwnd, HWND ancestor) {
    for (const Window* w = user.windows.Find(hwnd); w; w = user.windows.Find(w->parent)) {
        if (w->handle == ancestor) return true;
    }
    return false;
}

}  // namespace gyrola::device

/// Shows (and, for a top-level window, activates) or hides the window; returns whether it was
/// visible before.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    using namespace gyrola::device;
    UserState& user = User();
    Window* w = user.windows.Find(hwnd);
    if (!w) {
        if (instance::IsRemote(hwnd)) return instance::RemoteShowWindow(hwnd, cmdShow);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool wasVisible = w->style & WS_VISIBLE;
    const bool show = cmdShow != SW_HIDE;
    const bool topLevel = !w->parent;
    if (show != wasVisible) {
        SendMessageW(hwnd, WM_SHOWWINDOW, show, 0);
        w = user.windows.Find(hwnd);
        if (!w) return wasVisible;
        {
            Rearrangement change(user);
            w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
        }
        if (!show && IsInside(user, user.focus, hwnd)) MoveFocus(user, w->parent);
        if (!show && user.active == hwnd) ActivateNext(user);
    }
    // Showing a top-level window activates it, as SW_SHOW and SW_SHOWNORMAL do.
    if (show && topLevel) Activate(user, hwnd, WA_ACTIVE);
    return wasVisible;
}

/// Whether the window and all its ancestors are visible.
BOOL IsWindowVisible(HWND hwnd) {
    using namespace gyrola::device;
    UserState& user = User();
    const Window* w = user.windows.Find(hwnd);
    return w && IsShown(user, *w);
}

/// Activates the window's top-level window and raises the device window; FALSE for an unknown
/// window.
BOOL SetForegroundWindow(HWND hwnd) {
    using namespace gyrola::device;
    // The low bit asks for the window's owned windows to come along; they always do here.
    hwnd = reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(hwnd) & ~ULONG_PTR{1});
    UserState& user = User();
    if (!user.windows.Find(hwnd)) {
        if (instance::IsRemote(hwnd)) return instance::RemoteSetForegroundWindow(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Activate(user, RootOf(user, hwnd), WA_ACTIVE);
    user.device.host->Raise();
    return TRUE;
}
