#include "panels/draw_helpers.h"

#include "shell/app_state.h"

void FillRectColor(HWND hwnd, COLORREF color, const RECT* rect) {
    HDC hdc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(color);
    RECT rc;
    if (rect) {
        rc = *rect;
    } else {
        GetClientRect(hwnd, &rc);
    }
    HGDIOBJ previous = SelectObject(hdc, brush);
    if (previous) {
        PatBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, PATCOPY);
        SelectObject(hdc, previous);
    }
    DeleteObject(brush);
    ReleaseDC(hwnd, hdc);
}

int TextWidth(LPCWSTR text) {
    SIZE size = {0, 0};
    GetTextExtentExPointW(g_app.hdcMain, text, lstrlenW(text), 0, nullptr, nullptr, &size);
    return size.cx;
}

void FitTextWithEllipsis(LPWSTR text, int maxWidth) {
    // One measuring gives both the whole width and how much of the text fits ahead of the
    // "...": a list fills thousands of names through here. The fit never ends inside a
    // surrogate pair.
    const int budget = maxWidth - TextWidth(u"...");
    int fit = 0;
    SIZE size = {0, 0};
    if (!GetTextExtentExPointW(g_app.hdcMain, text, lstrlenW(text), budget, &fit, nullptr, &size) ||
        size.cx <= maxWidth) {
        return;
    }
    // The whole text is wider than the budget, so at least one character goes: the result
    // is at most two characters longer than the text was.
    text[fit] = u'.';
    text[fit + 1] = u'.';
    text[fit + 2] = u'.';
    text[fit + 3] = 0;
}

void DrawIcon(HDC hdc, HBITMAP icon, int x, int y) {
    BITMAP info = {};
    if (!GetObjectW(icon, sizeof info, &info)) return;
    TransparentImage(hdc, x, y, info.bmWidth, info.bmHeight, icon, 0, 0, info.bmWidth,
                     info.bmHeight, 0xFFFFFF);
}
