// The list box's view: which rows are in sight, scrolling, the selection and what must be
// repainted when they change.
#include <algorithm>

#include "user/listbox_descriptor.h"

namespace gyrola::device {

int PageRows(HWND hwnd, const ListBox& box) {
    RECT client{};
    GetClientRect(hwnd, &client);
    // A box lower than one row still counts one, so that scrolling always makes progress.
    return std::max(1, static_cast<int>(client.bottom - client.top) / box.itemHeight);
}

RECT RowRect(HWND hwnd, const ListBox& box, int index) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const int y = (index - box.top) * box.itemHeight;
    return RECT{client.left, y, client.right, y + box.itemHeight};
}

void InvalidateAll(HWND hwnd, const ListBox& box) {
    if (box.redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

void InvalidateRow(HWND hwnd, const ListBox& box, int index) {
    if (!box.redraw || !box.Valid(index)) return;
    const RECT row = RowRect(hwnd, box, index);
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT visible{};
    if (IntersectRect(&visible, &row, &client)) InvalidateRect(hwnd, &visible, FALSE);
}

void SetTop(HWND hwnd, ListBox& box, int top) {
    // As Win32, the list never scrolls past the point where its last entry is the last row.
    const int last = std::max(0, box.Count() - PageRows(hwnd, box));
    top = std::clamp(top, 0, last);
    if (top == box.top) return;
    box.top = top;
    InvalidateAll(hwnd, box);
}

void ClampTop(HWND hwnd, ListBox& box) {
    SetTop(hwnd, box, box.top);
}

void SetSelection(HWND hwnd, ListBox& box, int index) {
    if (index != box.selected) {
        InvalidateRow(hwnd, box, box.selected);
        box.selected = index;
        InvalidateRow(hwnd, box, index);
    }
    if (!box.Valid(index)) return;
    // Bring the selection into view: above the top it becomes the top, below the last full
    // row it becomes the last full row.
    const int page = PageRows(hwnd, box);
    if (index < box.top) {
        SetTop(hwnd, box, index);
    } else if (index >= box.top + page) {
        SetTop(hwnd, box, index - page + 1);
    }
}

LRESULT SetCurSel(HWND hwnd, ListBox& box, int index) {
    if (index == -1) {
        SetSelection(hwnd, box, -1);
        return LB_ERR;  // As Win32: clearing the selection answers LB_ERR too.
    }
    if (!box.Valid(index)) return LB_ERR;
    const bool moved = index != box.selected;
    SetSelection(hwnd, box, index);
    // As Win32 list boxes do, a new selection is drawn at once, not at the next WM_PAINT: a
    // caller kept busy by input (a held key) still shows where the selection is.
    if (moved && box.redraw) UpdateWindow(hwnd);
    return index;
}

LRESULT SetTopIndex(HWND hwnd, ListBox& box, int index) {
    if (!box.Valid(index)) return LB_ERR;
    SetTop(hwnd, box, index);
    return LB_OKAY;
}

LRESULT SetItemHeight(HWND hwnd, ListBox& box, LPARAM lParam) {
    const int height = LOWORD(static_cast<DWORD_PTR>(lParam));
    if (height < 1 || height > 255) return LB_ERR;
    box.itemHeight = height;
    ClampTop(hwnd, box);
    InvalidateAll(hwnd, box);
    return LB_OKAY;
}

LRESULT GetItemRect(HWND hwnd, const ListBox& box, int index, RECT* rect) {
    if (!rect || !box.Valid(index)) return LB_ERR;
    *rect = RowRect(hwnd, box, index);
    return LB_OKAY;
}

}  // namespace gyrola::device
