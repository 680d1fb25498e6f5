/*
 * Fills and reads the list box that the menus and the folder browser share, and paints the
 * indicator beside it. A refill runs BeginListRefill, then AddListItem for the entries, then
 * EndListRefill, which also invalidates the indicator. The indicator keeps no state of its own: it
 * asks the list box for its count and top index at each paint.
 */
#include "nav/menu_list.h"

#include "panels/draw_helpers.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "skin/layout.h"

// The thumb of a list too long for the indicator's arithmetic keeps this many pixels.
constexpr int MIN_THUMB_HEIGHT = 3;

int AddListItem(HWND list, LPCWSTR text, BOOL isSubmenu, BOOL sorted) {
    RECT rc;
    GetClientRect(list, &rc);
    int room = rc.right - rc.left;
    // The marker's width is taken off first, so a long name is shortened ahead of the marker and
    // keeps it.
    if (isSubmenu) room -= TextWidth(u"  >");

    // At most 255 characters of the text, two more from the fitting and the marker's two.
    WCHAR work[TEXT_CAPACITY + 4];
    StringCchCopyW(work, TEXT_CAPACITY, text);
    FitTextWithEllipsis(work, room);
    if (isSubmenu) StringCchCatW(work, TEXT_CAPACITY + 4, u"\t>");

    // LB_INSERTSTRING with -1 appends without sorting, even in a sorted list box, so menus keep
    // the order of their calls.
    const LPARAM item = reinterpret_cast<LPARAM>(work);
    const LRESULT answer = sorted
                               ? SendMessageW(list, LB_ADDSTRING, 0, item)
                               : SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), item);
    return static_cast<int>(answer);
}

void BeginListRefill(HWND list) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
}

void EndListRefill(HWND list) {
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    InvalidateRect(GetDlgItem(g_app.hwndMain, IDC_SCROLL), nullptr, TRUE);
}

void GetListText(HWND list, int index, LPWSTR text, int capacity) {
    text[0] = 0;
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // The length excludes the terminator, so a text of exactly `capacity` characters is refused
    // too; LB_GETTEXT itself takes no limit.
    if (length == LB_ERR || length >= capacity) return;
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
}

void PaintScrollIndicator(HWND panel) {
    HDC hdc = GetDC(panel);
    HWND list = GetDlgItem(g_app.hwndMain, IDC_LIST);
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));

    RECT track;
    GetClientRect(panel, &track);
    InflateRect(&track, -1, -1);
    const int trackTop = track.top;
    const int trackBottom = track.bottom;
    const int height = trackBottom - trackTop;

    HBRUSH thumbBrush = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH trackBrush = CreateSolidBrush(g_app.skinColor);
    HGDIOBJ previous = SelectObject(hdc, trackBrush);
    if (previous) {
        const int width = track.right - track.left;
        PatBlt(hdc, track.left, trackTop, width, height, PATCOPY);

        int thumbTop = trackTop;
        int thumbBottom = trackBottom;
        // A list that fits its rows skips this, and the thumb fills the track; the test also keeps
        // the divisor below from being zero. With twice LIST_ROWS entries percent is 50, so a
        // track of 120 pixels gets a thumb of 60.
        if (count > LIST_ROWS) {
            const int percent = 100 * LIST_ROWS / count;
            int length = (height * percent) / 100;
            // Long lists would truncate the thumb to nothing: it keeps a few pixels so that
            // the position still shows, placed by the same formula.
            if (length == 0) length = height < MIN_THUMB_HEIGHT ? height : MIN_THUMB_HEIGHT;
            const double step = static_cast<double>(trackBottom - length - trackTop) /
                                static_cast<double>(count - LIST_ROWS);
            // At the last position the thumb ends exactly on the track's end, where the truncated
            // product could fall a pixel short.
            if (top == count - LIST_ROWS) {
                thumbTop = trackBottom - length;
            } else {
                thumbTop = trackTop + static_cast<int>(top * step);
                thumbBottom = thumbTop + length;
            }
        }
        SelectObject(hdc, thumbBrush);
        PatBlt(hdc, track.left, thumbTop, width, thumbBottom - thumbTop, PATCOPY);
        SelectObject(hdc, previous);
    }
    DeleteObject(thumbBrush);
    DeleteObject(trackBrush);
    ReleaseDC(panel, hdc);
}
