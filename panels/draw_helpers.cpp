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
    if (TextWidth(text) <= maxWidth) return;
    const int budget = maxWidth - TextWidth(u"...");
    int length = lstrlenW(text);
    // The whole text is wider than the budget, so at least one character goes: the result
    // is at most two characters longer than the text was.
    while (length > 0 && TextWidth(text) > budget) text[--length] = 0;
    text[length] = u'.';
    text[length + 1] = u'.';
    text[length + 2] = u'.';
    text[length + 3] = 0;
}

void DrawIcon(HDC hdc, HBITMAP icon, int x, int y) {
    BITMAP info = {};
    if (!GetObjectW(icon, sizeof info, &info)) return;
    TransparentImage(hdc, x, y, info.bmWidth, info.bmHeight, icon, 0, 0, info.bmWidth,
                     info.bmHeight, 0xFFFFFF);
}
