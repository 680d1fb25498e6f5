#include "panels/play_panel.h"

#include "panels/draw_helpers.h"
#include "playback/stream.h"
#include "shell/app_state.h"

namespace {

constexpr COLORREF PROGRESS_FILL = RGB(0, 0, 0);
constexpr COLORREF LEVEL_FILL = RGB(0, 0, 180);  // the volume and seek bars
constexpr int INSET = 5;                         // texts and bar keep 5 pixels from each side
constexpr int TIME_CAPACITY = 256;

// Formats `seconds` as minutes and two-digit seconds through `picture`; an hour or more keeps
// the total minutes (75:03).
void FormatTime(int seconds, LPCWSTR picture, LPWSTR out) {
    if (seconds < 0) seconds = 0;
    SYSTEMTIME time = {};
    time.wMinute = static_cast<WORD>(seconds / 60);
    time.wSecond = static_cast<WORD>(seconds % 60);
    GetTimeFormatW(0, 0, &time, picture, out, TIME_CAPACITY);
}

// The bar of the panel `rc`: `percent` of its inside in `fill`, the rest in the skin colour,
// under the outline with its four corners cut.
void DrawBar(HDC hdc, const RECT& rc, COLORREF fill, int percent) {
    const int inside = (rc.right - INSET) - (rc.left + INSET + 1);
    int filled = (inside * percent) / 100;
    if (filled > inside) filled = inside;  // a position reported past the track's length
    if (filled < 0) filled = 0;

    HBRUSH fillBrush = CreateSolidBrush(fill);
    HBRUSH emptyBrush = CreateSolidBrush(g_app.skinColor);
    const RECT filledBox = {rc.left + 6, rc.top + 6, rc.left + 6 + filled, rc.top + 13};
    const RECT emptyBox = {rc.left + 6 + filled, rc.top + 6, rc.right - 5, rc.top + 13};
    FillRect(hdc, &filledBox, fillBrush);
    FillRect(hdc, &emptyBox, emptyBrush);

    const POINT outline[9] = {
        {rc.left + 5, rc.top + 7},  {rc.left + 7, rc.top + 5},   {rc.right - 7, rc.top + 5},
        {rc.right - 5, rc.top + 7}, {rc.right - 5, rc.top + 11}, {rc.right - 7, rc.top + 13},
        {rc.left + 7, rc.top + 13}, {rc.left + 5, rc.top + 11},  {rc.left + 5, rc.top + 7},
    };
    Polyline(hdc, outline, 9);
    DeleteObject(fillBrush);
    DeleteObject(emptyBrush);
}

int ProgressPercent() {
    if (g_app.trackLengthSec == 0) return 0;
    return (g_app.positionSec * 100) / g_app.trackLengthSec;
}

// Times are redrawn every second; a narrower text (9:59 after 10:00) must not leave digits of
// the wider one, so the text line under the bar is cleared first.
void EraseTextLine(HWND panel, const RECT& rc) {
    const RECT line = {rc.left + INSET, rc.top + 14, rc.right - INSET, rc.bottom};
    FillRectColor(panel, g_app.skinColor, &line);
}

}  // namespace

void PaintPlayPanel(HWND panel, BOOL fullErase) {
    RECT rc;
    GetClientRect(panel, &rc);
    if (fullErase) FillRectColor(panel, g_app.skinColor, nullptr);

    const ViewState view = g_app.viewState;
    if (view != VIEW_NOW_PLAYING && view != VIEW_VOLUME && view != VIEW_SEEK) return;

    WCHAR elapsed[TIME_CAPACITY];
    WCHAR remaining[TIME_CAPACITY];
    WCHAR queuePosition[TIME_CAPACITY];
    FormatTime(g_app.positionSec, u"m':'ss", elapsed);
    FormatTime(g_app.trackLengthSec - g_app.positionSec, u"'-'m':'ss", remaining);
    StringCchPrintfW(queuePosition, TIME_CAPACITY, u"%d/%d", g_app.queuePos + 1, g_app.queueCount);

    RECT text = rc;
    text.left += INSET;
    text.right -= INSET;
    const int middle = text.left + (text.left + text.right) / 2;
    HDC hdc = GetDC(panel);
    if (!hdc) return;

    if (view == VIEW_VOLUME) {
        if (g_app.volume < 0) g_app.volume = 0;
        if (g_app.volume > 100) g_app.volume = 100;
        // A shorter number must leave nothing of a longer one.
        const RECT numberBox = {middle + 18, rc.top + 15, rc.right - INSET, rc.bottom};
        FillRectColor(panel, g_app.skinColor, &numberBox);
    } else {
        EraseTextLine(panel, rc);
    }

    SetBkColor(hdc, g_app.skinColor);
    HGDIOBJ previousFont = SelectObject(hdc, g_app.hfontUi);
    if (view == VIEW_VOLUME) {
        WCHAR level[16];
        StringCchPrintfW(level, 16, u"%d", g_app.volume);
        DrawTextW(hdc, u"0", -1, &text, DT_BOTTOM);
        DrawTextW(hdc, level, -1, &text, DT_RIGHT | DT_BOTTOM);
        DrawIcon(hdc, g_app.bmpVolDown, middle - 16, rc.bottom - 11);
        DrawBar(hdc, rc, LEVEL_FILL, g_app.volume);
    } else {
        DrawTextW(hdc, elapsed, -1, &text, DT_BOTTOM);
        DrawTextW(hdc, remaining, -1, &text, DT_RIGHT | DT_BOTTOM);
        if (view == VIEW_NOW_PLAYING) {
            DrawTextW(hdc, queuePosition, -1, &text, DT_CENTER | DT_BOTTOM);
        } else {
            DrawIcon(hdc, g_app.bmpSkip, middle - 16, rc.bottom - 11);
        }
        DrawBar(hdc, rc, view == VIEW_NOW_PLAYING ? PROGRESS_FILL : LEVEL_FILL, ProgressPercent());
    }
    if (previousFont) SelectObject(hdc, previousFont);
    ReleaseDC(panel, hdc);

    // This paint is how a change made in the volume view reaches the sound.
    if (view == VIEW_VOLUME) ApplyVolume(g_app.volume);
}
