#include "panels/play_panel.h"
#include "panels/status_bar.h"
#include "playback/resume.h"
#include "playback/stream.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "shell/keys_tick.h"
#include "shell/view_steps.h"
#include "skin/face.h"

namespace {

constexpr int STATUS_EVERY = 5;       // ticks between status bar refreshes
constexpr int VOLUME_IDLE_TICKS = 2;  // idle ticks before the volume view falls back
constexpr int SEEK_IDLE_TICKS = 3;    // idle ticks before the seek view falls back
constexpr DWORD SCAN_STEP_MS = 200;   // pause between two scanning jumps

HWND PlayPanel() {
    return GetDlgItem(g_app.hwndMain, IDC_PLAY);
}

// The jump of scanning step n (counted from 1), in seconds.
int ScanJump(int n) {
    if (n <= 4) return 5;
    if (n <= 8) return 15;
    return 30;
}

// Jumps through the track, backwards (-1) or forwards (+1), until the pen lifts. The pen-up is
// taken out of the queue here, so it fires no button. Each jump counts from the stream's own
// time. Nothing else is dispatched meanwhile.
void Scan(int direction) {
    MSG msg;
    for (int n = 1; !PeekMessageW(&msg, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE); ++n) {
        // With no track there is nothing to move; the hold still ends at the pen-up.
        if (g_app.streamOpen) {
            int t = FSOUND_Stream_GetTime(g_app.stream) / 1000 + direction * ScanJump(n);
            if (t < 0) t = 0;
            if (t > g_app.trackLengthSec) t = g_app.trackLengthSec;
            g_app.positionSec = t;
            g_app.resumeMs = t * 1000;
            FSOUND_Stream_SetTime(g_app.stream, g_app.resumeMs);
            g_app.stopped = FALSE;
            if (g_app.viewState > VIEW_LIST) PaintPlayPanel(PlayPanel(), FALSE);
        }
        Sleep(SCAN_STEP_MS);
    }
    SaveResumePoint();
    RepaintFace();
}

// Back from the volume or seek view to the plain now-playing view once it has been idle.
void FallBackWhenIdle() {
    if (g_app.viewState != VIEW_VOLUME && g_app.viewState != VIEW_SEEK) return;
    ++g_app.idleTicks;
    int limit = g_app.viewState == VIEW_VOLUME ? VOLUME_IDLE_TICKS : SEEK_IDLE_TICKS;
    if (g_app.idleTicks < limit) return;
    g_app.idleTicks = 0;
    g_app.viewState = VIEW_NOW_PLAYING;
    g_app.seekPending = false;
    PaintPlayPanel(PlayPanel(), TRUE);
}

}  // namespace

void OnTick() {
    // A file that failed under the playing stream is reopened, also with the display off.
    if (FSOUND_File_HasFatalErrorOccurred()) {
        MessageBeep(0);
        ReopenCurrentTrack();
    }
    SaveResumePointWhilePlaying();
    if (g_app.displayOff) return;

    if (++g_app.statusTicks >= STATUS_EVERY) {
        g_app.statusTicks = 0;
        PaintStatusBar(GetDlgItem(g_app.hwndMain, IDC_STATUS), FALSE);
        // Music that plays keeps the device awake.
        if (g_app.streamOpen && !g_app.paused) SystemIdleTimerReset();
    }

    // A tick that commits a seek does nothing more.
    if (CommitSeek()) {
        g_app.idleTicks = 0;
        return;
    }

    FallBackWhenIdle();

    if ((g_app.viewState == VIEW_NOW_PLAYING || g_app.viewState == VIEW_SEEK) && g_app.streamOpen &&
        !g_app.paused) {
        g_app.positionSec = FSOUND_Stream_GetTime(g_app.stream) / 1000;
        PaintPlayPanel(PlayPanel(), FALSE);
    }

    // A button held since its pen-down scans at the first tick after it (the pen-down
    // restarted the timer, so that is a full second later).
    if (g_app.holdTicks == 0 || --g_app.holdTicks > 0) return;
    if (PtInRect(&g_app.rcBack, g_app.anchorPoint)) Scan(-1);
    if (PtInRect(&g_app.rcForward, g_app.anchorPoint)) Scan(1);
}
