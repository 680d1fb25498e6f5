/*
 * Turns the parent-relative rectangles of the window tree into screen positions, visible regions
 * and hit tests. Positions are worked out afresh by climbing the parent chain, so moving a parent
 * moves its descendants without any update to them. Visible starts from a screen rectangle and
 * cuts away whatever covers it, while Hit walks the same z-order to find the window under a point.
 * The code relies on sibling lists being ordered topmost first.
 */
#include "user/geometry.h"

namespace gyrola::device {

namespace {

constexpr bool Contains(const RECT& r, POINT pt) {
    return r.left <= pt.x && pt.x < r.right && r.top <= pt.y && pt.y < r.bottom;
}

// Screen position of the client area's (0, 0): the parent's client origin, plus the window's
// position in it, plus the frame.
POINT ClientOrigin(const UserState& user, const Window& w) {
    // A bordered child at (10, 20) in a borderless top-level window at (100, 50) has its client
    // origin at (111, 71).
    const LONG frame = FrameWidth(w);
    POINT origin{w.rect.left + frame, w.rect.top + frame};
    if (const Window* parent = user.windows.Find(w.parent)) {
        const POINT p = ClientOrigin(user, *parent);
        origin.x += p.x;
        origin.y += p.y;
    }
    return origin;
}

// Takes away from `region` the visible windows above `w` among its siblings, and then the
// same for each ancestor; keeps only what lies inside every ancestor's client area.
void ClipByAncestors(const UserState& user, const Window& w, Region& region) {
    for (const Window* cur = &w; cur; cur = user.windows.Find(cur->parent)) {
        // The window itself is not cut to its own client area, as that would take the frame out of
        // VisibleWindow's result.
        if (cur != &w) region.Intersect(ClientOnScreen(user, *cur));
        for (HWND sibling : Siblings(user, *cur)) {
            // Siblings from here on lie below and cover nothing.
            if (sibling == cur->handle) break;
            const Window* s = user.windows.Find(sibling);
            if (s && (s->style & WS_VISIBLE)) region.Subtract(WindowOnScreen(user, *s));
        }
    }
}

Region Visible(const UserState& user, const Window& w, const RECT& area) {
    // With the whole ancestor chain known to be visible, the siblings and children examined later
    // need only their own WS_VISIBLE bit checked.
    if (!IsShown(user, w)) return {};
    Region region(area);
    const Screen& screen = user.device.screen;
    region.Intersect(RECT{0, 0, screen.width, screen.height});
    ClipByAncestors(user, w, region);
    for (HWND child : w.children) {
        const Window* c = user.windows.Find(child);
        if (c && (c->style & WS_VISIBLE)) region.Subtract(WindowOnScreen(user, *c));
    }
    return region;
}

// A handle that no longer resolves is left out together with whatever was below it. Siblings keep
// their z-order, each followed by its own descendants.
void AppendSubtree(const UserState& user, HWND hwnd, std::vector<HWND>& out) {
    const Window* w = user.windows.Find(hwnd);
    if (!w) return;
    out.push_back(hwnd);
    for (HWND child : w->children) AppendSubtree(user, child, out);
}

// The window under `pt` among `candidates` (z-order) and their descendants.
HWND Hit(const UserState& user, const std::vector<HWND>& candidates, POINT pt) {
    for (HWND hwnd : candidates) {
        const Window* w = user.windows.Find(hwnd);
        // A disabled window is passed over with its whole subtree, so the point goes to a sibling
        // beneath it or else to the parent.
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
        if (!Contains(WindowOnScreen(user, *w), pt)) continue;
        // Children are tried only inside the client area. A point on the frame belongs to this
        // window, even where a child's rectangle reaches under it.
        if (Contains(ClientOnScreen(user, *w), pt)) {
            if (HWND child = Hit(user, w->children, pt)) return child;
        }
        return hwnd;
    }
    return nullptr;
}

}  // namespace

// The result refers to the live list, not a copy, so it must not be kept across a change to the
// window tree.
const std::vector<HWND>& Siblings(const UserState& user, const Window& w) {
    if (const Window* parent = user.windows.Find(w.parent)) return parent->children;
    return user.windows.TopLevel();
}

LONG FrameWidth(const Window& w) {
    return (w.style & WS_BORDER) ? 1 : 0;
}

RECT ClientRect(const Window& w) {
    const LONG frame = FrameWidth(w);
    const LONG width = w.rect.right - w.rect.left - 2 * frame;
    const LONG height = w.rect.bottom - w.rect.top - 2 * frame;
    // A window too small for its frame gets an empty client area, not a negative one: a bordered
    // window 1 pixel wide gives 1 - 2 = -1, which becomes 0.
    return {0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
}

RECT WindowOnScreen(const UserState& user, const Window& w) {
    RECT r = w.rect;
    if (const Window* parent = user.windows.Find(w.parent)) {
        const POINT p = ClientOrigin(user, *parent);
        // The window's own frame is not added, since its rectangle already includes it; only the
        // parent's client origin shifts it.
        r = {r.left + p.x, r.top + p.y, r.right + p.x, r.bottom + p.y};
    }
    return r;
}

RECT ClientOnScreen(const UserState& user, const Window& w) {
    const POINT origin = ClientOrigin(user, w);
    const RECT client = ClientRect(w);
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

bool IsShown(const UserState& user, const Window& w) {
    for (const Window* cur = &w; cur; cur = user.windows.Find(cur->parent)) {
        if (!(cur->style & WS_VISIBLE)) return false;
    }
    return true;
}

Region VisibleClient(const UserState& user, const Window& w) {
    return Visible(user, w, ClientOnScreen(user, w));
}

Region VisibleWindow(const UserState& user, const Window& w) {
    return Visible(user, w, WindowOnScreen(user, w));
}

HWND WindowAt(const UserState& user, POINT pt) {
    return Hit(user, user.windows.TopLevel(), pt);
}

std::vector<HWND> Subtree(const UserState& user, HWND hwnd) {
    std::vector<HWND> out;
    AppendSubtree(user, hwnd, out);
    return out;
}

std::vector<HWND> AllWindows(const UserState& user) {
    std::vector<HWND> out;
    for (HWND top : user.windows.TopLevel()) AppendSubtree(user, top, out);
    return out;
}

// Gives null when the handle, or an ancestor on the way up, cannot be found.
HWND RootOf(const UserState& user, HWND hwnd) {
    const Window* w = user.windows.Find(hwnd);
    while (w && w->parent) w = user.windows.Find(w->parent);
    return w ? w->handle : nullptr;
}

}  // namespace gyrola::device
