#include "playback/resume.h"

#include "nav/views.h"
#include "playback/music_files.h"
#include "playback/queue.h"
#include "playback/resume_record.h"
#include "playback/stream.h"
#include "shell/app_state.h"
#include "shell/ids.h"

namespace {

constexpr DWORD WRITE_EVERY_MS = 15000;  // while playing; also the most a power cut can lose
constexpr LPCWSTR RECORD_NAME = u"\\resume";
constexpr int LINE_CAPACITY = 3 * PATH_CAPACITY;
constexpr int MAX_BAD_NAMES = 100;  // resume.bad-<time>, then -2, -3, ...

// "\Application Data\resume"; false when the program's folder cannot be had.
bool RecordPath(LPWSTR path, BOOL create) {
    return SHGetSpecialFolderPathW(g_app.hwndMain, path, CSIDL_APPDATA, create) &&
           SUCCEEDED(StringCchCatW(path, MAX_PATH, RECORD_NAME));
}

void Say(LPCWSTR format, LPCWSTR first, LPCWSTR second) {
    WCHAR line[LINE_CAPACITY];
    StringCchPrintfW(line, LINE_CAPACITY, format, first, second);
    OutputDebugStringW(line);
}

// The name of match `index` of the queue folder's tracks; false when there is none. The
// queue's folder is the record's while it is checked.
bool TrackName(int index, LPWSTR name) {
    WCHAR path[PATH_CAPACITY];
    if (!ResolveQueueEntry(index, path)) return false;
    StringCchCopyW(name, PATH_CAPACITY, path + lstrlenW(g_app.queueFolder));
    return true;
}

void AppendTwoDigits(LPWSTR text, int value) {
    const WCHAR digits[] = {static_cast<WCHAR>(u'0' + value / 10 % 10),
                            static_cast<WCHAR>(u'0' + value % 10), 0};
    StringCchCatW(text, MAX_PATH, digits);
}

// A record that does not parse is kept for whoever wants to look at it, as resume.bad-<local
// time>, and the player starts without it.
void MoveAside(LPCWSTR path) {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    WCHAR stamp[MAX_PATH];
    StringCchPrintfW(stamp, MAX_PATH, u"%s.bad-%d", path, now.wYear);
    AppendTwoDigits(stamp, now.wMonth);
    AppendTwoDigits(stamp, now.wDay);
    StringCchCatW(stamp, MAX_PATH, u"-");
    AppendTwoDigits(stamp, now.wHour);
    AppendTwoDigits(stamp, now.wMinute);
    AppendTwoDigits(stamp, now.wSecond);
    WCHAR aside[MAX_PATH];
    StringCchCopyW(aside, MAX_PATH, stamp);
    for (int n = 2; !MoveFileExW(path, aside, MOVEFILE_WRITE_THROUGH); ++n) {
        if (GetLastError() != ERROR_ALREADY_EXISTS || n > MAX_BAD_NAMES) {
            Say(u"resume: %s does not parse and cannot be moved aside; starting at the main menu",
                path, nullptr);
            return;
        }
        StringCchPrintfW(aside, MAX_PATH, u"%s-%d", stamp, n);
    }
    Say(u"resume: %s does not parse; moved to %s, starting at the main menu", path, aside);
}

// Whether the record's folder still holds what it names: each index one of its tracks, and the
// current one still the file of the recorded name.
bool StillMatches(const ResumeRecord& record) {
    const int matches = CountMusicEntries(record.folder);
    for (int i = 0; i < record.count; ++i) {
        if (record.order[i] >= matches) return false;
    }
    WCHAR kept[PATH_CAPACITY];
    StringCchCopyW(kept, PATH_CAPACITY, g_app.queueFolder);
    StringCchCopyW(g_app.queueFolder, PATH_CAPACITY, record.folder);
    WCHAR name[PATH_CAPACITY];
    const bool same =
        TrackName(record.order[record.position], name) && lstrcmpW(name, record.file) == 0;
    StringCchCopyW(g_app.queueFolder, PATH_CAPACITY, kept);
    return same;
}

void FreeQueue() {
    if (g_app.queueOrder) LocalFree(g_app.queueOrder);
    g_app.queueOrder = nullptr;
    g_app.queueCount = 0;
    g_app.queuePos = 0;
}

}  // namespace

void SaveResumePoint() {
    if (!g_app.streamOpen || g_app.queueCount <= 0 || !g_app.queueOrder) return;
    // Also after a failed write: a disk that refuses is not asked again at every tick.
    g_app.resumeWrittenAt = GetTickCount();
    WCHAR path[MAX_PATH];
    if (!RecordPath(path, TRUE)) return;
    ResumeRecord record = {};
    StringCchCopyW(record.folder, PATH_CAPACITY, g_app.queueFolder);
    if (!TrackName(g_app.queueOrder[g_app.queuePos], record.file)) return;
    record.order = g_app.queueOrder;
    record.count = g_app.queueCount;
    record.position = g_app.queuePos;
    record.ms = g_app.paused ? g_app.resumeMs : FSOUND_Stream_GetTime(g_app.stream);
    record.paused = g_app.paused;
    if (WriteResumeRecord(path, record)) g_app.resumeWritten = TRUE;
}

void SaveResumePointWhilePlaying() {
    if (!g_app.streamOpen || g_app.paused) return;
    if (GetTickCount() - g_app.resumeWrittenAt >= WRITE_EVERY_MS) SaveResumePoint();
}

void SaveResumePointAtEnd() {
    if (g_app.streamOpen && !g_app.paused) SaveResumePoint();
}

void ForgetResumePoint() {
    if (!g_app.resumeWritten) return;
    g_app.resumeWritten = FALSE;
    WCHAR path[MAX_PATH];
    if (RecordPath(path, FALSE)) DeleteFileW(path);
}

void ResumeWhereLeftOff() {
    if (GetSystemMetrics(SM_CLEANBOOT) != 0) return;
    WCHAR path[MAX_PATH];
    if (!RecordPath(path, FALSE)) return;
    ResumeRecord record = {};
    switch (ReadResumeRecord(path, &record)) {
        case RESUME_NONE:
            return;
        case RESUME_DAMAGED:
            MoveAside(path);
            return;
        case RESUME_READ:
            break;
    }
    // The record is on the disk: the queue's end removes it, whichever queue that is.
    g_app.resumeWritten = TRUE;
    if (!StillMatches(record)) {
        Say(u"resume: %s%s is no longer where it was left; starting at the main menu",
            record.folder, record.file);
        LocalFree(record.order);
        return;
    }
    StringCchCopyW(g_app.queueFolder, PATH_CAPACITY, record.folder);
    g_app.queueOrder = record.order;
    g_app.queueCount = record.count;
    g_app.queuePos = record.position;
    if (!PlayQueueEntry(g_app.queueOrder[g_app.queuePos], TRUE)) {
        Say(u"resume: %s%s cannot be opened; starting at the main menu", record.folder,
            record.file);
        FreeQueue();
        return;
    }
    const int lengthMs = FSOUND_Stream_GetLengthMs(g_app.stream);
    g_app.resumeMs = record.ms > lengthMs ? lengthMs : record.ms;
    g_app.positionSec = g_app.resumeMs / 1000;
    g_app.resumeWrittenAt = GetTickCount();
    // The main menu as it comes up with a track open: with "Playing".
    ShowMainMenu(GetDlgItem(g_app.hwndMain, IDC_LIST), u"Explore");
}
