/*
 * Draws the repeat and shuffle marks in a strip at the top, then the three tag texts centred in
 * equal rows below it, all from g_app.
 */
#include "panels/track_panel.h"

#include "panels/draw_helpers.h"
#include "shell/app_state.h"

void PaintTrackPanel(HWND panel, BOOL fullErase) {
    RECT rc;
    GetClientRect(panel, &rc);
    rc.top += 11;
    // With a client height of 71 the rows start at 11, 31 and 51; only rc.top moves, the bottom
    // stays.
    const int step = (rc.bottom - rc.top) / 3;
    HDC hdc = GetDC(panel);
    if (!hdc) return;
    if (fullErase) FillRectColor(panel, g_app.skinColor, nullptr);

    if (g_app.repeatMode == REPEAT_ONE) {
        DrawIcon(hdc, g_app.bmpRptOne, rc.left + 5, 4);
    } else if (g_app.repeatMode == REPEAT_ALL) {
        DrawIcon(hdc, g_app.bmpRptAll, rc.left + 5, 4);
    }
    if (g_app.shuffle) DrawIcon(hdc, g_app.bmpShuffle, rc.left + 20, 4);

    SetBkColor(hdc, g_app.skinColor);
    HGDIOBJ previousFont = SelectObject(hdc, g_app.hfontUi);
    const WCHAR* lines[] = {g_app.tags.title, g_app.tags.artist, g_app.tags.album};
    for (int i = 0; i < 3; ++i) {
        // Fitting may add up to two characters to a text of full length.
        WCHAR work[TEXT_CAPACITY + 2];
        // Fitting edits the text in place, so it works on a copy and the tags keep their full
        // wording.
        StringCchCopyW(work, TEXT_CAPACITY, lines[i]);
        FitTextWithEllipsis(work, rc.right - 10);
        DrawTextW(hdc, work, -1, &rc, DT_CENTER);
        if (i < 2) rc.top += step;
    }
    if (previousFont) SelectObject(hdc, previousFont);
    ReleaseDC(panel, hdc);
}
