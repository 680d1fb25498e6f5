/*
 * Works out which screen pixels are left bare by the top-level windows and repaints them after a
 * change. The caller takes DesktopArea before the change and hands it to DesktopChanged
 * afterwards, which compares the two. The same call keeps user.hidden in step with the host.
 */
#include "user/desktop.h"

#include <algorithm>

#include "user/geometry.h"

namespace gyrola::device {

Region DesktopArea(const UserState& user) {
    const Screen& screen = user.device.screen;
    Region desktop(RECT{0, 0, screen.width, screen.height});
    for (HWND hwnd : user.windows.TopLevel()) {
        const Window* w = user.windows.Find(hwnd);
        if (w && IsShown(user, *w)) desktop.Subtract(WindowOnScreen(user, *w));
    }
    return desktop;
}

bool AllWindowsHidden(const UserState& user) {
    bool any = false;
    for (HWND hwnd : user.windows.TopLevel()) {
        const Window* w = user.windows.Find(hwnd);
        // Windows being destroyed do not count, so a program whose last window is going away is
        // not reported as hidden.
        if (!w || w->destroying) continue;
        if (w->style & WS_VISIBLE) return false;
        any = true;
    }
    return any;
}

void DesktopChanged(UserState& user, const Region& before) {
    Region uncovered = DesktopArea(user);
    // Only newly bare pixels remain: a window moved from x 0-100 to 10-110 uncovers just the strip
    // 0-10.
    uncovered.Subtract(before);
    Screen& screen = user.device.screen;
    for (const RECT& r : uncovered.Rects()) {
        for (LONG y = r.top; y < r.bottom; ++y) {
            std::fill(screen.Row(y) + r.left, screen.Row(y) + r.right, 0u);
        }
    }
    if (!uncovered.Empty()) screen.Touch();

    const bool hidden = AllWindowsHidden(user);
    // The host hears of transitions only, not of every change.
    if (hidden != user.hidden) {
        user.hidden = hidden;
        user.device.host->SetHidden(hidden);
    }
}

}  // namespace gyrola::device
