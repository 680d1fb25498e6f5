#include "nav/views.h"
#include "panels/play_panel.h"
#include "panels/track_panel.h"
#include "playback/queue.h"
#include "playback/resume.h"
#include "playback/stream.h"
#include "remote/remote.h"
#include "settings/display_power.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "shell/startup.h"

namespace {

HWND Lcd(int id) {
    return GetDlgItem(g_app.hwndMain, id);
}

// Moves the open stream to `ms` as the seek view's commit does, and shows the new position.
void JumpTo(int ms) {
    g_app.seekPending = false;  // a position chosen in the seek view is overtaken
    g_app.positionSec = ms / 1000;
    g_app.resumeMs = ms;
    FSOUND_Stream_SetTime(g_app.stream, g_app.resumeMs);
    g_app.stopped = FALSE;
    if (g_app.viewState > VIEW_LIST) PaintPlayPanel(Lcd(IDC_PLAY), FALSE);
    g_app.mediaSeeked = TRUE;
    SaveResumePoint();
}

// Relative to where the track is now, held at its start; a position past its end goes on to
// the next track.
void SeekBy(LPARAM offsetMs) {
    if (!g_app.streamOpen) return;
    const LPARAM now = g_app.paused ? g_app.resumeMs : FSOUND_Stream_GetTime(g_app.stream);
    const LPARAM target = now + offsetMs;
    if (target > FSOUND_Stream_GetLengthMs(g_app.stream)) {
        NextTrack();
        return;
    }
    JumpTo(target < 0 ? 0 : static_cast<int>(target));
}

// Only for the track playing now, and only within it: a command meant for a track that has
// ended meanwhile is stale.
void SetPosition(WPARAM track, LPARAM ms) {
    if (!g_app.streamOpen || track != reinterpret_cast<UINT_PTR>(g_app.stream)) return;
    if (ms < 0 || ms > FSOUND_Stream_GetLengthMs(g_app.stream)) return;
    JumpTo(static_cast<int>(ms));
}

// Shown in the volume view as a turn of the wheel would show it, and applied by that view;
// elsewhere, and while the display is off, applied at once.
void SetVolume(WPARAM percent) {
    g_app.volume = percent > 100 ? 100 : static_cast<int>(percent);
    const bool entering = g_app.viewState == VIEW_NOW_PLAYING;
    if (!g_app.displayOff && (entering || g_app.viewState == VIEW_VOLUME)) {
        g_app.viewState = VIEW_VOLUME;
        g_app.idleTicks = 0;
        PaintPlayPanel(Lcd(IDC_PLAY), entering ? TRUE : FALSE);
    } else {
        ApplyVolume(g_app.volume);
    }
}

// A setting of the settings menu changed: the menu, when it is up, shows the new text on the
// same entry, and the now-playing screen its new mark.
void ShowSettingChanged() {
    if (g_app.viewState == VIEW_LIST && g_app.listMode == LIST_SETTINGS) {
        HWND list = Lcd(IDC_LIST);
        ShowSettingsMenu(list, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
    }
    if (g_app.viewState > VIEW_LIST) PaintTrackPanel(Lcd(IDC_TRACK), TRUE);
}

void SetRepeat(WPARAM loop) {
    RepeatMode mode = REPEAT_OFF;
    if (loop == MEDIA_LOOP_TRACK) {
        mode = REPEAT_ONE;
    } else if (loop == MEDIA_LOOP_PLAYLIST) {
        mode = REPEAT_ALL;
    } else if (loop != MEDIA_LOOP_NONE) {
        return;
    }
    if (mode == g_app.repeatMode) return;
    g_app.repeatMode = mode;
    ShowSettingChanged();
}

// Takes effect when a queue is next built, as from the settings menu.
void SetShuffle(WPARAM on) {
    const BOOL shuffle = on ? 1 : 0;
    if (shuffle == g_app.shuffle) return;
    g_app.shuffle = shuffle;
    ShowSettingChanged();
}

}  // namespace

void OnAppCommand(LPARAM lParam) {
    switch (GET_APPCOMMAND_LPARAM(lParam)) {
        case APPCOMMAND_MEDIA_PLAY_PAUSE:
            TogglePause();
            break;
        case APPCOMMAND_MEDIA_PLAY:
            if (g_app.streamOpen && g_app.paused) TogglePause();
            break;
        case APPCOMMAND_MEDIA_PAUSE:
            if (g_app.streamOpen && !g_app.paused) TogglePause();
            break;
        case APPCOMMAND_MEDIA_NEXTTRACK:
            NextTrack();
            break;
        case APPCOMMAND_MEDIA_PREVIOUSTRACK:
            PreviousTrack();
            break;
        case APPCOMMAND_MEDIA_STOP:
            // A stop that play undoes: the track waits at its start, its queue kept. A queue
            // without a track open has nothing to wait on, and ends.
            if (g_app.streamOpen) {
                StopAtStart();
            } else if (g_app.queueCount > 0) {
                StopAndClearQueue();
            }
            break;
        default:
            break;
    }
}

void OnMediaCommand(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MEDIA_SEEK:
            SeekBy(lParam);
            break;
        case WM_MEDIA_SETPOSITION:
            SetPosition(wParam, lParam);
            break;
        case WM_MEDIA_SETVOLUME:
            SetVolume(wParam);
            break;
        case WM_MEDIA_SETLOOP:
            SetRepeat(wParam);
            break;
        case WM_MEDIA_SETSHUFFLE:
            SetShuffle(wParam);
            break;
        case WM_MEDIA_RAISE:
            BringToFront(g_app.hwndMain);  // as a second start does
            // A request to be seen: a display switched off comes on, as a tap on it would.
            if (g_app.displayOff) SetDisplayPower(TRUE);
            break;
        case WM_MEDIA_QUIT:
            SendMessageW(g_app.hwndMain, WM_COMMAND, IDM_QUIT, 0);  // as the main menu's "Quit"
            break;
        default:
            break;
    }
}
