/*
 * Turns relative steps into new values for the volume, the seek position and the list selection.
 * Each step is clamped first and ends early when nothing moved, so stepping on at a limit repaints
 * nothing. Seeking has two stages: StepSeek changes only the shown position, and CommitSeek later
 * moves the stream there.
 */
#include "shell/view_steps.h"

#include "nav/menu_list.h"
#include "panels/play_panel.h"
#include "playback/resume.h"
#include "shell/app_state.h"
#include "shell/ids.h"

namespace {

HWND PlayPanel() {
    return GetDlgItem(g_app.hwndMain, IDC_PLAY);
}

}  // namespace

void StepVolume(int delta) {
    int volume = g_app.volume + delta;
    if (volume < 0) volume = 0;
    if (volume > 100) volume = 100;
    if (volume == g_app.volume) return;
    int previous = g_app.volume;
    g_app.volume = volume;
    if (ReachesMultipleOfTen(previous, volume)) PaintPlayPanel(PlayPanel(), FALSE);
}

void StepSeek(int deltaSec) {
    // Later steps build on the position already chosen, not on the stream, which may still be
    // playing.
    if (!g_app.seekPending) {
        g_app.positionSec = FSOUND_Stream_GetTime(g_app.stream) / 1000;
        g_app.seekPending = true;
    }
    int position = g_app.positionSec + deltaSec;
    if (position < 0) position = 0;
    if (position > g_app.trackLengthSec) position = g_app.trackLengthSec;
    if (position == g_app.positionSec) return;
    g_app.positionSec = position;
    PaintPlayPanel(PlayPanel(), FALSE);
}

bool CommitSeek() {
    if (!g_app.seekPending || g_app.viewState != VIEW_SEEK) return false;
    g_app.seekPending = false;
    g_app.resumeMs = g_app.positionSec * 1000;
    FSOUND_Stream_SetTime(g_app.stream, g_app.resumeMs);
    g_app.stopped = FALSE;
    SaveResumePoint();
    return true;
}

bool StepListSelection(int delta) {
    HWND list = GetDlgItem(g_app.hwndMain, IDC_LIST);
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    int current = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    int index = current + delta;
    if (index < 0) index = 0;
    // This clamp must come last: in an empty list it turns 0 back into -1, which equals LB_ERR in
    // `current`, so nothing is selected.
    if (index > count - 1) index = count - 1;
    if (index == current) return false;
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    PaintScrollIndicator(GetDlgItem(g_app.hwndMain, IDC_SCROLL));
    return true;
}

bool ReachesMultipleOfTen(int from, int to) {
    if (to % 10 == 0) return true;
    int low = from < to ? from : to;
    int high = from < to ? to : from;
    // Leaving a multiple does not count: 50 to 53 tests 51 and 52 and fails, while 53 to 48 finds
    // 50.
    for (int value = low + 1; value < high; ++value) {
        if (value % 10 == 0) return true;
    }
    return false;
}
