// Creating and destroying windows: CreateWindowExW and DestroyWindow.
#include <algorithm>

#include "user/class_table.h"
#include "user/geometry.h"
#include "user/paint.h"
#include "user/windowing.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {

void Unlink(UserState& user, const Window& w) {
    if (Window* parent = user.windows.Find(w.parent)) {
        std::erase(parent->children, w.handle);
    } else {
        std::erase(user.windows.TopLevel(), w.handle);
    }
}

// WM_NCDESTROY and removal, children before their parent. A child that joined after
// DestroyWindow started (made by a WM_DESTROY handler) is destroyed in full first.
void Finish(UserState& user, HWND hwnd) {
    Window* w = user.windows.Find(hwnd);
    if (!w) return;
    while (!w->children.empty()) {
        const HWND child = w->children.front();
        const Window* c = user.windows.Find(child);
        if (!c) {
            std::erase(w->children, child);
        } else if (!c->destroying) {
            DestroyWindow(child);
        } else {
            Finish(user, child);
        }
        w = user.windows.Find(hwnd);
        if (!w) return;
    }
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    w = user.windows.Find(hwnd);
    if (!w) return;
    for (HWND child : std::vector<HWND>(w->children)) Finish(user, child);
    w = user.windows.Find(hwnd);
    if (!w) return;
    user.timers.KillWindow(hwnd);
    user.queue.RemoveWindow(hwnd);
    Unlink(user, *w);
    for (HWND* held : {&user.focus, &user.active, &user.capture}) {
        if (*held == hwnd) *held = nullptr;
    }
    user.windows.Remove(hwnd);
    PublishWindows(user);
}

// Takes the window out of sight, its focus, capture and activation away, then sends
// WM_DESTROY (when `sendDestroy`), parents first, and finishes with WM_NCDESTROY.
void Destroy(UserState& user, HWND hwnd, bool sendDestroy) {
    const std::vector<HWND> tree = Subtree(user, hwnd);
    for (HWND each : tree) user.windows.Find(each)->destroying = true;
    if (Window* w = user.windows.Find(hwnd); w->style & WS_VISIBLE) {
        Rearrangement change(user);
        w->style &= ~WS_VISIBLE;
    }
    if (std::find(tree.begin(), tree.end(), user.capture) != tree.end()) user.capture = nullptr;
    if (std::find(tree.begin(), tree.end(), user.focus) != tree.end()) MoveFocus(user, nullptr);
    if (user.active == hwnd) ActivateNext(user);
    if (sendDestroy) {
        for (HWND each : tree) {
            if (user.windows.Find(each)) SendMessageW(each, WM_DESTROY, 0, 0);
        }
    }
    Finish(user, hwnd);
    RefreshContexts(user);
}

}  // namespace

// As when a program's thread ends: every window it left open is destroyed, with its
// messages, so that controls free what they hold.
void DestroyRemainingWindows(UserState& user) {
    for (HWND hwnd : std::vector<HWND>(user.windows.TopLevel())) {
        if (user.windows.Find(hwnd)) DestroyWindow(hwnd);
    }
}

}  // namespace gyrola::device

/// Creates a window: WM_NCCREATE, WM_CREATE, then shown if WS_VISIBLE. NULL when the class or
/// parent is unknown or a creation message refuses.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    using namespace gyrola::device;
    UserState& user = User();
    auto cls = FindClass(user, className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent && !user.windows.Find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    auto record = std::make_unique<Window>();
    record->cls = cls;
    record->proc = cls->proc;
    // WS_VISIBLE takes effect once WM_CREATE has succeeded, as on Win32.
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    record->parent = parent;
    record->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // Device: a window made with a parent but without WS_CHILD (an owned window on Win32) is
    // placed in its parent as well, takes its id from `menu` and is found by GetDlgItem.
    record->id = parent ? static_cast<int>(reinterpret_cast<LONG_PTR>(menu)) : 0;
    record->extra.resize(static_cast<size_t>(cls->windowExtra));
    Window* w = user.windows.Add(std::move(record));
    if (!w) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const HWND hwnd = w->handle;
    // New child windows go to the bottom of their siblings, new top-level windows on top.
    if (Window* p = user.windows.Find(parent)) {
        p->children.push_back(hwnd);
    } else {
        user.windows.TopLevel().insert(user.windows.TopLevel().begin(), hwnd);
    }
    user.queue.AddWindow(hwnd);

    CREATESTRUCTW cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (user.windows.Find(hwnd)) Destroy(user, hwnd, false);
        return nullptr;
    }
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (user.windows.Find(hwnd)) Destroy(user, hwnd, true);
        return nullptr;
    }
    if (!user.windows.Find(hwnd)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    if (!user.windows.Find(hwnd)) return nullptr;
    PublishWindows(user);
    return hwnd;
}

/// Destroys the window and its descendants; FALSE for an unknown window.
BOOL DestroyWindow(HWND hwnd) {
    using namespace gyrola::device;
    UserState& user = User();
    Window* w = user.windows.Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Already on its way out (DestroyWindow from one of its own destroy messages).
    if (w->destroying) return TRUE;
    Destroy(user, hwnd, true);
    return TRUE;
}
