/*
 * Draws the status panel directly from g_app. A paint without full erase goes over the old
 * picture, so the gauge repaints its empty part too and the mark's box is cleared first.
 */
#include "panels/status_bar.h"

#include "panels/draw_helpers.h"
#include "shell/app_state.h"

void PaintStatusBar(HWND panel, BOOL fullErase) {
    HDC hdc = GetDC(panel);
    if (!hdc) return;
    SetBkColor(hdc, g_app.skinColor);
    if (fullErase) FillRectColor(panel, g_app.skinColor, nullptr);

    RECT rc;
    GetClientRect(panel, &rc);
    const POINT underline[2] = {{rc.left, rc.bottom - 1}, {rc.right, rc.bottom - 1}};
    Polyline(hdc, underline, 2);

    DrawIcon(hdc, g_app.bmpBattery, 3, 4);
    // The gauge is 15 pixels wide inside: 50 percent gives 7, so black covers x 6 to 13 and the
    // skin colour 13 to 21.
    const int gauge = (GetBatteryPercent() * 15) / 100;
    const RECT filled = {6, 6, 6 + gauge, 12};
    const RECT empty = {6 + gauge, 6, 21, 12};
    FillRectColor(panel, RGB(0, 0, 0), &filled);
    FillRectColor(panel, g_app.skinColor, &empty);

    if (g_app.streamOpen) {
        if (!fullErase) {
            const RECT markBox = {rc.right - 12, 4, rc.right - 3, 13};
            FillRectColor(panel, g_app.skinColor, &markBox);
        }
        DrawIcon(hdc, g_app.paused ? g_app.bmpPause : g_app.bmpPlay, rc.right - 12, 4);
    }

    HGDIOBJ previousFont = SelectObject(hdc, g_app.hfontUi);
    FitTextWithEllipsis(g_app.titleText, (rc.right - rc.left) - 50);
    DrawTextW(hdc, g_app.titleText, -1, &rc, DT_CENTER | DT_VCENTER);
    if (previousFont) SelectObject(hdc, previousFont);
    ReleaseDC(panel, hdc);
}

int GetBatteryPercent() {
    SYSTEM_POWER_STATUS_EX status = {};
    if (!GetSystemPowerStatusEx(&status, FALSE)) return 100;
    if (status.BatteryLifePercent > 100) {
        // No reading the first time: ask once more before giving up.
        if (!GetSystemPowerStatusEx(&status, FALSE)) return 100;
    }
    // A second reading still above 100, such as the 255 that stands for an unknown charge, counts
    // as full, which keeps the gauge within its 15 pixels.
    return status.BatteryLifePercent <= 100 ? status.BatteryLifePercent : 100;
}
