// The keyboard focus: SetFocus and GetFocus.
#include "user/geometry.h"
#include "user/windowing.h"
#include "win/kernel.h"

namespace gyrola::device {

HWND MoveFocus(UserState& user, HWND hwnd) {
    const HWND old = user.focus;
    if (old == hwnd) return old;
    user.focus = hwnd;
    if (user.windows.Find(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // A WM_KILLFOCUS handler may have moved the focus elsewhere; that choice stands.
    if (user.focus == hwnd && user.windows.Find(hwnd)) {
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

}  // namespace gyrola::device

/// Gives the keyboard focus to the window (NULL: to none); returns the window that had it, NULL on
/// failure.
HWND SetFocus(HWND hwnd) {
    using namespace gyrola::device;
    UserState& user = User();
    if (hwnd && !user.windows.Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The focus lives in the active window: focusing a window activates its top-level window.
    if (hwnd) {
        const HWND root = RootOf(user, hwnd);
        if (root != user.active) Activate(user, root, WA_ACTIVE);
        if (!user.windows.Find(hwnd)) return nullptr;
    }
    const HWND old = MoveFocus(user, hwnd);
    return user.windows.Find(old) ? old : nullptr;
}

/// The window with the keyboard focus, or NULL.
HWND GetFocus() {
    using namespace gyrola::device;
    UserState& user = User();
    return user.windows.Find(user.focus) ? user.focus : nullptr;
}
