#include "playback/stream.h"

#include "panels/play_panel.h"
#include "panels/status_bar.h"
#include "playback/id3.h"
#include "playback/music_files.h"
#include "playback/queue.h"
#include "playback/resume.h"
#include "playback/stream_tags.h"
#include "shell/app_state.h"
#include "shell/ids.h"

namespace {

constexpr unsigned int STREAM_MODE = FSOUND_LOOP_OFF | FSOUND_NORMAL | FSOUND_2D;  // 0x2131

// A path of PATH_CAPACITY UTF-16 units in the ANSI code page (UTF-8): a unit takes at most
// three bytes, a surrogate pair four for its two units. So no path is ever cut.
constexpr int ANSI_PATH_CAPACITY = PATH_CAPACITY * 3;

// Finds entry `index` of the queue's music search, closes the open stream, reads the new file's
// tags (its ID3 tags, then the stream's own) and opens it with its end notice set. With `restart`
// the times start again from 0. False when no new stream is open; with no such entry, the open
// stream is left as it was.
bool OpenQueueFile(int index, bool restart) {
    WCHAR path[PATH_CAPACITY];
    if (!ResolveQueueEntry(index, path)) return false;
    CloseStream();
    if (restart) {
        g_app.trackLengthSec = 0;
        g_app.resumeMs = 0;
        g_app.positionSec = 0;
    }
    ReadId3Tags(path, &g_app.tags, g_app.artists);

    char ansiPath[ANSI_PATH_CAPACITY];
    if (!WideCharToMultiByte(CP_ACP, 0, path, -1, ansiPath, ANSI_PATH_CAPACITY, nullptr, nullptr)) {
        return false;
    }
    g_app.stream = FSOUND_Stream_Open(ansiPath, STREAM_MODE, 0, 0);
    if (!g_app.stream) return false;
    ReadStreamTags(g_app.stream, &g_app.tags, g_app.artists);
    // The notice goes to the main window, handed over here so that the library's thread
    // reads nothing of the GUI thread's state.
    FSOUND_Stream_SetEndCallback(g_app.stream, OnStreamEnd, g_app.hwndMain);
    g_app.streamOpen = TRUE;
    g_app.trackLengthSec = FSOUND_Stream_GetLengthMs(g_app.stream) / 1000;
    return true;
}

void StartPlaying(int fromMs) {
    FSOUND_Stream_SetTime(g_app.stream, fromMs);
    g_app.channel = FSOUND_Stream_Play(FSOUND_FREE, g_app.stream);
}

}  // namespace

int PlayQueueEntry(int index, BOOL startPaused) {
    if (!OpenQueueFile(index, true)) return 0;
    g_app.stopped = FALSE;
    if (startPaused) {
        g_app.paused = TRUE;
    } else {
        g_app.paused = FALSE;
        g_app.channel = FSOUND_Stream_Play(FSOUND_FREE, g_app.stream);
    }
    ApplyVolume(g_app.volume);
    return 1;
}

int ResolveQueueEntry(int index, LPWSTR path) {
    WIN32_FIND_DATAW found;
    if (!FindMusicEntry(g_app.queueFolder, index, &found)) return 0;
    WCHAR resolved[PATH_CAPACITY];
    if (FAILED(StringCchCopyW(resolved, PATH_CAPACITY, g_app.queueFolder)) ||
        FAILED(StringCchCatW(resolved, PATH_CAPACITY, found.cFileName))) {
        return 0;
    }
    StringCchCopyW(path, PATH_CAPACITY, resolved);
    return 1;
}

void ReopenCurrentTrack() {
    if (g_app.queueCount <= 0) return;
    if (!OpenQueueFile(g_app.queueOrder[g_app.queuePos], false)) {
        // A file that cannot be opened again is a track that cannot play: the queue passes
        // over it (and stops when nothing of it plays), rather than stand silent on its screen.
        PlayCurrentEntry(g_app.paused);
        return;
    }
    // A file that came back shorter (cut while it played) keeps the position within it.
    if (g_app.positionSec > g_app.trackLengthSec) g_app.positionSec = g_app.trackLengthSec;
    const int lengthMs = FSOUND_Stream_GetLengthMs(g_app.stream);
    if (g_app.resumeMs > lengthMs) g_app.resumeMs = lengthMs;
    if (!g_app.paused) StartPlaying(g_app.positionSec * 1000);
    ApplyVolume(g_app.volume);
}

void TogglePause() {
    if (!g_app.streamOpen) return;
    if (g_app.paused) {
        StartPlaying(g_app.resumeMs);
        ApplyVolume(g_app.volume);
        g_app.paused = FALSE;
        g_app.stopped = FALSE;
    } else {
        g_app.resumeMs = FSOUND_Stream_GetTime(g_app.stream);
        FSOUND_Stream_Stop(g_app.stream);
        g_app.paused = TRUE;
    }
    PaintStatusBar(GetDlgItem(g_app.hwndMain, IDC_STATUS), FALSE);
    SaveResumePoint();
}

void StopAtStart() {
    if (!g_app.streamOpen) return;
    if (!g_app.paused) FSOUND_Stream_Stop(g_app.stream);
    g_app.paused = TRUE;
    g_app.stopped = TRUE;
    g_app.seekPending = false;
    g_app.resumeMs = 0;
    g_app.positionSec = 0;
    FSOUND_Stream_SetTime(g_app.stream, 0);
    PaintStatusBar(GetDlgItem(g_app.hwndMain, IDC_STATUS), FALSE);
    if (g_app.viewState > VIEW_LIST) PaintPlayPanel(GetDlgItem(g_app.hwndMain, IDC_PLAY), FALSE);
    SaveResumePoint();
}

void ApplyVolume(int percent) {
    if (!g_app.streamOpen) return;
    g_app.volume = percent;
    FSOUND_SetVolume(g_app.channel, percent * 255 / 100);
}

void CloseStream() {
    if (g_app.streamOpen && g_app.stream) {
        FSOUND_Stream_Stop(g_app.stream);
        FSOUND_Stream_Close(g_app.stream);
    }
    g_app.stream = nullptr;
    g_app.streamOpen = FALSE;
    g_app.stopped = FALSE;
}

signed char OnStreamEnd(FSOUND_STREAM* stream, void*, int, void* mainWindow) {
    PostMessageW(static_cast<HWND>(mainWindow), WM_STREAM_END, 0, reinterpret_cast<LPARAM>(stream));
    return TRUE;
}

void HandleStreamEnd(FSOUND_STREAM* stream) {
    // A track changed by hand while this notice was on its way has already moved the queue.
    if (!g_app.streamOpen || stream != g_app.stream) return;
    NextTrack();
}
