// What a window is and holds: handles, relations, rectangles, window data and text.
#include <algorithm>
#include <cstring>

#include "kernel/instance.h"
#include "user/class_table.h"
#include "user/geometry.h"
#include "user/paint.h"
#include "user/windowing.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {

Window* Resolve(HWND hwnd) {
    Window* w = User().windows.Find(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Whether a whole LONG_PTR at byte offset `index` lies in the class's window bytes; any
// offset is allowed, aligned or not, as on Win32.
bool InWindowBytes(const Window& w, int index) {
    return index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w.extra.size();
}

bool NameMatches(LPCWSTR wanted, std::u16string_view name) {
    return !wanted || SameNameIgnoringCase(name, wanted);
}

}  // namespace

}  // namespace gyrola::device

/// Whether the handle names a live window.
BOOL IsWindow(HWND hwnd) {
    return gyrola::device::User().windows.Find(hwnd) ? TRUE : FALSE;
}

/// Lets the window take the pen and keys again, or stops it (WS_DISABLED): the pen then reaches
/// the window beneath. Sends WM_ENABLE when the state changes. Whether it was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    using namespace gyrola::device;
    UserState& user = User();
    Window* w = Resolve(hwnd);
    if (!w) return FALSE;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window loses the keyboard focus and the pen.
        if (user.focus && IsInside(user, user.focus, hwnd)) MoveFocus(user, nullptr);
        if (user.capture && IsInside(user, user.capture, hwnd)) user.capture = nullptr;
    }
    if (user.windows.Find(hwnd)) SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

/// Whether the window takes the pen and keys; FALSE for an unknown window.
BOOL IsWindowEnabled(HWND hwnd) {
    const gyrola::device::Window* w = gyrola::device::Resolve(hwnd);
    return w && !(w->style & WS_DISABLED);
}

/// The parent window; NULL for a top-level or unknown window.
// Device: it also answers for windows made with a parent but without WS_CHILD.
HWND GetParent(HWND hwnd) {
    const gyrola::device::Window* w = gyrola::device::Resolve(hwnd);
    return w ? w->parent : nullptr;
}

/// The child of `parent` with control id `id`; NULL when there is none.
HWND GetDlgItem(HWND parent, int id) {
    using namespace gyrola::device;
    UserState& user = User();
    const Window* p = Resolve(parent);
    if (!p) return nullptr;
    for (HWND child : p->children) {
        if (user.windows.Find(child)->id == id) return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

/// The window's control id; 0 for an unknown window.
int GetDlgCtrlID(HWND hwnd) {
    const gyrola::device::Window* w = gyrola::device::Resolve(hwnd);
    return w ? w->id : 0;
}

/// A top-level window of this process by class and title (NULL matches any), else another player's;
/// NULL when none.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    using namespace gyrola::device;
    UserState& user = User();
    const auto cls = className ? FindClass(user, className) : nullptr;
    if (!className || cls) {
        for (HWND hwnd : user.windows.TopLevel()) {
            const Window* w = user.windows.Find(hwnd);
            if ((!cls || w->cls == cls) && NameMatches(windowName, w->text)) return hwnd;
        }
    }
    // An atom names a class of this process only; a text may name one of another player.
    if (className && IS_INTRESOURCE(className)) return nullptr;
    return instance::FindRemoteWindow(className ? className : u"", windowName ? windowName : u"");
}

/// The client area in client coordinates; FALSE for an unknown window.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    const gyrola::device::Window* w = gyrola::device::Resolve(hwnd);
    if (!w || !rect) return FALSE;
    *rect = gyrola::device::ClientRect(*w);
    return TRUE;
}

/// The window rectangle in screen coordinates; FALSE for an unknown window.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    using namespace gyrola::device;
    const Window* w = Resolve(hwnd);
    if (!w || !rect) return FALSE;
    *rect = WindowOnScreen(User(), *w);
    return TRUE;
}

/// Reads the style, id, user data or class window bytes; 0 for an unknown window or index.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    const gyrola::device::Window* w = gyrola::device::Resolve(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWLP_ID:
            return w->id;
        case GWLP_USERDATA:
            return w->userData;
    }
    if (!gyrola::device::InWindowBytes(*w, index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value;
    std::memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
}

/// Writes one of the values GetWindowLongPtrW reads and returns the previous one; 0 on failure.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    using namespace gyrola::device;
    UserState& user = User();
    Window* w = Resolve(hwnd);
    if (!w) return 0;
    // Lets a caller tell a previous value of 0 from a failure, as on Win32.
    SetLastError(ERROR_SUCCESS);
    const LONG_PTR previous = GetWindowLongPtrW(hwnd, index);
    switch (index) {
        case GWL_STYLE: {
            // Device: a style change that shows, hides or frames the window repaints what it
            // uncovers; Win32 leaves that to the caller.
            Rearrangement change(user);
            w->style = static_cast<DWORD>(value);
            return previous;
        }
        case GWLP_ID:
            w->id = static_cast<int>(value);
            return previous;
        case GWLP_USERDATA:
            w->userData = value;
            return previous;
    }
    if (!gyrola::device::InWindowBytes(*w, index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return previous;
}

/// Copies the window text (WM_GETTEXT) and returns its length; 0 for an unknown window.
int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    if (text && maxCount > 0) text[0] = 0;
    if (!gyrola::device::Resolve(hwnd) || !text || maxCount <= 0) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(text)));
}
