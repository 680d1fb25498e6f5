#include "shell/pen.h"

#include "nav/menu_list.h"
#include "nav/views.h"
#include "panels/play_panel.h"
#include "playback/queue.h"
#include "playback/stream.h"
#include "settings/display_power.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "skin/face.h"
#include "skin/wheel.h"

namespace {

constexpr int VOLUME_WHEEL_STEP = 2;  // percent per wheel step
constexpr int SEEK_WHEEL_STEP = 4;    // seconds per wheel step
constexpr int FINE_THRESHOLD = 2;     // degrees per volume or seek step
constexpr int LIST_THRESHOLD = 10;    // degrees per list step

POINT PenPoint(LPARAM lParam) {
    return {LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam))};
}

// Button areas never turn the wheel, also where they overlap the ring.
bool InButtonArea(POINT pt) {
    return PtInRect(&g_app.rcBack, pt) || PtInRect(&g_app.rcForward, pt) ||
           PtInRect(&g_app.rcMenu, pt) || PtInRect(&g_app.rcPlayPause, pt) ||
           PtInRect(&g_app.rcCenter, pt);
}

HWND PlayPanel() {
    return GetDlgItem(g_app.hwndMain, IDC_PLAY);
}

int StepFromAnchor(int threshold) {
    return WheelStep(g_app.anchorPoint.x, g_app.anchorPoint.y, g_app.movePoint.x, g_app.movePoint.y,
                     threshold);
}

void StepVolume() {
    int step = StepFromAnchor(FINE_THRESHOLD);
    if (step == 0) return;
    g_app.anchorPoint = g_app.movePoint;
    int volume = g_app.volume + VOLUME_WHEEL_STEP * step;
    if (volume < 0) volume = 0;
    if (volume > 100) volume = 100;
    if (volume == g_app.volume) return;
    int previous = g_app.volume;
    g_app.volume = volume;
    if (ReachesMultipleOfTen(previous, volume)) PaintPlayPanel(PlayPanel(), FALSE);
}

void StepSeek() {
    int step = StepFromAnchor(FINE_THRESHOLD);
    if (step == 0) return;
    g_app.anchorPoint = g_app.movePoint;
    if (!g_app.seekPending) {
        g_app.positionSec = FSOUND_Stream_GetTime(g_app.stream) / 1000;
        g_app.seekPending = true;
    }
    int position = g_app.positionSec + SEEK_WHEEL_STEP * step;
    if (position < 0) position = 0;
    if (position > g_app.trackLengthSec) position = g_app.trackLengthSec;
    if (position == g_app.positionSec) return;
    // The stream moves at the next tick or pen-up, not here.
    g_app.positionSec = position;
    PaintPlayPanel(PlayPanel(), FALSE);
}

void StepList() {
    int step = StepFromAnchor(LIST_THRESHOLD);
    if (step == 0) return;
    g_app.anchorPoint = g_app.movePoint;
    HWND list = GetDlgItem(g_app.hwndMain, IDC_LIST);
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    int current = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    int index = current + step;
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    if (index == current) return;
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    PaintScrollIndicator(GetDlgItem(g_app.hwndMain, IDC_SCROLL));
    DrainPenMoves();
}

}  // namespace

void OnPenDown(LPARAM lParam) {
    // While the display is off only the pen-up counts: it wakes the display.
    if (g_app.displayOff) return;
    g_app.anchorPoint = PenPoint(lParam);
    g_app.grabOffset = WheelAngle(g_app.anchorPoint.x, g_app.anchorPoint.y) - g_app.thumbAngle;

    // The first tick comes a full second after the pen-down; hold-to-scan relies on it.
    if (g_app.tickTimer) {
        KillTimer(g_app.hwndMain, IDT_TICK);
        g_app.tickTimer = 0;
    }
    g_app.tickTimer = SetTimer(g_app.hwndMain, IDT_TICK, 1000, nullptr);

    struct CornerButton {
        const RECT* area;
        HBITMAP pressed;
        int x, y;
        bool scans;  // held past the next tick, it scans through the track
    };
    const CornerButton buttons[] = {
        {&g_app.rcMenu, g_app.bmpMenuDn, 25, 260, false},
        {&g_app.rcBack, g_app.bmpBackDn, 25, 125, true},
        {&g_app.rcPlayPause, g_app.bmpPlayPauseDn, 120, 260, false},
        {&g_app.rcForward, g_app.bmpForwardDn, 120, 125, true},
    };
    for (const CornerButton& button : buttons) {
        if (!PtInRect(button.area, g_app.anchorPoint)) continue;
        if (button.scans) g_app.holdTicks = 1;
        DrawPressedButton(button.pressed, button.x, button.y);
        return;
    }
}

void OnPenMove(LPARAM lParam) {
    if (g_app.displayOff) return;
    g_app.movePoint = PenPoint(lParam);
    g_app.idleTicks = 0;
    if (InButtonArea(g_app.movePoint)) return;
    if (!PtInRect(&g_app.rcWheel, g_app.movePoint)) return;

    g_app.wheelDragged = true;
    g_app.thumbAngle =
        MoveThumb(g_app.hwndMain, g_app.movePoint.x, g_app.movePoint.y, g_app.grabOffset);

    switch (g_app.viewState) {
        case VIEW_VOLUME:
            StepVolume();
            break;
        case VIEW_SEEK:
            StepSeek();
            break;
        case VIEW_NOW_PLAYING:
            // This move only switches to the volume view; the next ones change the volume.
            g_app.viewState = VIEW_VOLUME;
            PaintPlayPanel(PlayPanel(), TRUE);
            break;
        case VIEW_LIST:
            StepList();
            break;
        case VIEW_ABOUT:
            break;
    }
}

void OnPenUp(LPARAM lParam) {
    if (g_app.displayOff) {
        SetDisplayPower(TRUE);
        return;
    }
    g_app.idleTicks = 0;
    g_app.holdTicks = 0;
    // The end of a stroke is no click.
    if (g_app.wheelDragged) {
        g_app.wheelDragged = false;
        return;
    }

    POINT pt = PenPoint(lParam);
    g_app.anchorPoint = pt;
    if (g_app.seekPending && g_app.viewState == VIEW_SEEK) {
        g_app.seekPending = false;
        g_app.resumeMs = g_app.positionSec * 1000;
        FSOUND_Stream_SetTime(g_app.stream, g_app.resumeMs);
    }

    // The point where the pen lifts decides, not where it went down.
    if (PtInRect(&g_app.rcBack, pt)) {
        PreviousTrack();
    } else if (PtInRect(&g_app.rcPlayPause, pt)) {
        TogglePause();
    } else if (PtInRect(&g_app.rcForward, pt)) {
        NextTrack();
    } else if (PtInRect(&g_app.rcMenu, pt)) {
        OnMenuButton();
    }

    if (PtInRect(&g_app.rcCenter, pt)) {
        OnCenterButton();
        return;
    }
    RepaintFace();
}

void DrainPenMoves() {
    MSG msg;
    while (PeekMessageW(&msg, g_app.hwndMain, WM_MOUSEMOVE, WM_LBUTTONDOWN, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, g_app.hwndMain, WM_LBUTTONDBLCLK, WM_MOUSELAST, PM_REMOVE)) {
    }
}

bool ReachesMultipleOfTen(int from, int to) {
    if (to % 10 == 0) return true;
    int low = from < to ? from : to;
    int high = from < to ? to : from;
    for (int value = low + 1; value < high; ++value) {
        if (value % 10 == 0) return true;
    }
    return false;
}
