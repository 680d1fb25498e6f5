// Rectangle helpers. A rectangle holds the points with left <= x < right, top <= y < bottom.
#include "user/region.h"
#include "win/user.h"

BOOL PtInRect(const RECT* rect, POINT pt) {
    return rect && rect->left <= pt.x && pt.x < rect->right && rect->top <= pt.y &&
           pt.y < rect->bottom;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
    return !rect || gyrola::device::EmptyRect(*rect);
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst) return FALSE;
    if (!a || !b) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    *dst = gyrola::device::CommonRect(*a, *b);
    return !gyrola::device::EmptyRect(*dst);
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}
