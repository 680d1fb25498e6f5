// Rectangle helpers. A rectangle holds the points with left <= x < right, top <= y < bottom.
#include "user/region.h"
#include "win/user.h"

/// Whether the point lies in the rectangle; FALSE for no rectangle.
BOOL PtInRect(const RECT* rect, POINT pt) {
    return rect && rect->left <= pt.x && pt.x < rect->right && rect->top <= pt.y &&
           pt.y < rect->bottom;
}

/// Fills a rectangle; FALSE for no rectangle.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

/// Whether the rectangle holds no point (TRUE for no rectangle).
BOOL IsRectEmpty(const RECT* rect) {
    return !rect || gyrola::device::IsEmpty(*rect);
}

/// The common part of two rectangles; FALSE, with an empty result, when they do not meet.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst) return FALSE;
    if (!a || !b) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    *dst = gyrola::device::CommonRect(*a, *b);
    return !gyrola::device::IsEmpty(*dst);
}

/// Moves a rectangle; FALSE for no rectangle.
BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

/// Grows a rectangle by dx and dy on each side; FALSE for no rectangle.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}
