#include "shell/pen.h"

#include "nav/views.h"
#include "panels/play_panel.h"
#include "playback/queue.h"
#include "playback/stream.h"
#include "settings/display_power.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "shell/view_steps.h"
#include "skin/face.h"
#include "skin/layout.h"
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

int StepFromAnchor(int threshold) {
    return WheelStep(g_app.anchorPoint.x, g_app.anchorPoint.y, g_app.movePoint.x, g_app.movePoint.y,
                     threshold);
}

// A wheel step in the volume, seek or list view; each counts from where the last registered.
void WheelStepView(int threshold, void (*step)(int direction)) {
    int direction = StepFromAnchor(threshold);
    if (direction == 0) return;
    g_app.anchorPoint = g_app.movePoint;
    step(direction);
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
        POINT at;
        bool scans;  // held past the next tick, it scans through the track
    };
    const CornerButton buttons[] = {
        {&g_app.rcMenu, g_app.bmpMenuDn, MENU_BUTTON.at, false},
        {&g_app.rcBack, g_app.bmpBackDn, BACK_BUTTON.at, true},
        {&g_app.rcPlayPause, g_app.bmpPlayPauseDn, PLAY_PAUSE_BUTTON.at, false},
        {&g_app.rcForward, g_app.bmpForwardDn, FORWARD_BUTTON.at, true},
    };
    for (const CornerButton& button : buttons) {
        if (!PtInRect(button.area, g_app.anchorPoint)) continue;
        if (button.scans) g_app.holdTicks = 1;
        DrawPressedButton(button.pressed, button.at);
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
            WheelStepView(FINE_THRESHOLD, [](int d) { StepVolume(VOLUME_WHEEL_STEP * d); });
            break;
        case VIEW_SEEK:
            WheelStepView(FINE_THRESHOLD, [](int d) { StepSeek(SEEK_WHEEL_STEP * d); });
            break;
        case VIEW_NOW_PLAYING:
            // This move only switches to the volume view; the next ones change the volume.
            g_app.viewState = VIEW_VOLUME;
            PaintPlayPanel(GetDlgItem(g_app.hwndMain, IDC_PLAY), TRUE);
            break;
        case VIEW_LIST:
            WheelStepView(LIST_THRESHOLD, [](int d) {
                if (StepListSelection(d)) DrainPenMoves();
            });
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
    CommitSeek();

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
