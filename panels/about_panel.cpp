/*
 * Writes four centred lines of text, evenly spaced down the panel, in the UI font over the skin
 * colour.
 */
#include "panels/about_panel.h"

#include "shell/app_state.h"

void PaintAboutPanel(HWND panel) {
    static const WCHAR* const kLines[] = {u"Gyrola V1.5", u"Quillmere", u"\u00A9 2026 Quillmere",
                                          u"quillmere.example"};
    RECT rc;
    GetClientRect(panel, &rc);
    HDC hdc = GetDC(panel);
    if (!hdc) return;
    SetBkColor(hdc, g_app.skinColor);
    HGDIOBJ previousFont = SelectObject(hdc, g_app.hfontUi);
    rc.top += 10;
    rc.bottom -= 10;
    // A panel 100 pixels high leaves 80 between the margins, so the lines start at 10, 30, 50 and
    // 70.
    const int step = (rc.bottom - rc.top) / 4;
    for (int i = 0; i < 4; ++i) {
        DrawTextW(hdc, kLines[i], -1, &rc, DT_CENTER);
        if (i < 3) rc.top += step;
    }
    if (previousFont) SelectObject(hdc, previousFont);
    ReleaseDC(panel, hdc);
}
