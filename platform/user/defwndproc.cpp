// The default window procedure.
#include <algorithm>

#include "user/user_state.h"
#include "win/gdi.h"

namespace gyrola::device {

namespace {

// Returning 0 tells BeginPaint that the background was not erased, and it then sets fErase. That
// happens for a class without a brush.
LRESULT EraseBackground(HWND hwnd, HDC hdc) {
    const Window* w = User().windows.Find(hwnd);
    if (!w || !w->cls->background) return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, w->cls->background);
    return 1;
}

// BeginPaint takes the update region and sends any pending erase, so a program that ignores
// WM_PAINT still gets its window validated and its background filled.
LRESULT Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
    return 0;
}

LRESULT SetText(HWND hwnd, LPCWSTR text) {
    Window* w = User().windows.Find(hwnd);
    if (!w) return FALSE;
    w->text = text ? text : u"";
    // Only top-level windows are published, so a child's new text needs no publishing.
    if (!w->parent) PublishWindows(User());
    return TRUE;
}

// Copies the text with its terminator into `size` characters at most; returns the
// characters copied, terminator not counted.
LRESULT GetText(HWND hwnd, WPARAM size, LPWSTR out) {
    const Window* w = User().windows.Find(hwnd);
    if (!w || !out || size == 0) return 0;
    // One place is kept for the terminator: with size 4, "Hello" gives "Hel" and returns 3. The
    // test for size 0 above keeps size - 1 from wrapping around.
    const size_t count = std::min<size_t>(w->text.size(), size - 1);
    std::copy_n(w->text.begin(), count, out);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

}  // namespace

}  // namespace gyrola::device

/// The default handling of a message.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace gyrola::device;
    switch (msg) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // A null name or a resource number is not a text to read, so either leaves the
            // window's text empty.
            SetText(hwnd, cs && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : nullptr);
            return TRUE;
        }
        case WM_ERASEBKGND:
            return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        case WM_PAINT:
            return Paint(hwnd);
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT:
            return SetText(hwnd, reinterpret_cast<LPCWSTR>(lParam));
        case WM_GETTEXT:
            return GetText(hwnd, wParam, reinterpret_cast<LPWSTR>(lParam));
        // The terminator is not counted, so a WM_GETTEXT buffer needs one character more than
        // this.
        case WM_GETTEXTLENGTH: {
            const Window* w = User().windows.Find(hwnd);
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_CTLCOLORLISTBOX:
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        default:
            return 0;
    }
}
