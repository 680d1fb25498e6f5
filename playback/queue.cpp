#include "playback/queue.h"

#include <cstdlib>

#include "nav/views.h"
#include "panels/draw_helpers.h"
#include "panels/play_panel.h"
#include "panels/status_bar.h"
#include "panels/track_panel.h"
#include "playback/music_files.h"
#include "playback/resume.h"
#include "playback/stream.h"
#include "shell/app_state.h"
#include "shell/ids.h"

namespace {

HWND Lcd(int id) {
    return GetDlgItem(g_app.hwndMain, id);
}

void FreeQueueOrder() {
    if (g_app.queueOrder) LocalFree(g_app.queueOrder);
    g_app.queueOrder = nullptr;
}

int* AllocInts(int count) {
    return static_cast<int*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(count) * sizeof(int)));
}

// Fills `order` with the enumeration indices of the list's file entries, in list order, at
// most `capacity` of them. `*chosenAt` becomes the position of `chosen` (0 when it is not
// there). Returns the number filled.
int WalkList(HWND list, int chosen, int* order, int capacity, int* chosenAt) {
    *chosenAt = 0;
    const int items = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    int filled = 0;
    for (int item = 0; item < items && filled < capacity; ++item) {
        const auto data = static_cast<ListItemData>(
            SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(item), 0));
        if (ListItemIsFolder(data)) continue;
        if (ListItemIndex(data) == chosen) *chosenAt = filled;
        order[filled++] = ListItemIndex(data);
    }
    return filled;
}

// Fills `pool` with the ascending enumeration indices of the files (not folders) of the music
// search of `folder`, at most `capacity` of them. Returns the number filled.
int ScanFileIndices(LPCWSTR folder, int* pool, int capacity) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstMusic(folder, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int filled = 0;
    int index = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) pool[filled++] = index;
        ++index;
    } while (filled < capacity && FindNextMusic(search, &found));
    FindClose(search);
    return filled;
}

// Builds a shuffled order of the folder's files with `chosen` first. Returns the number of
// entries, or -1 when memory runs out.
int ShuffleFolder(LPCWSTR folder, int chosen, int* order, int capacity) {
    int* pool = AllocInts(capacity);
    if (!pool) return -1;
    const int count = ScanFileIndices(folder, pool, capacity);
    int first = 0;
    for (int p = 0; p < count; ++p) {
        if (pool[p] == chosen) first = p;
    }
    ShuffleFromPool(order, pool, count, first, std::rand);
    LocalFree(pool);
    return count;
}

// The track changed: the now-playing screen shows the new one at once.
void RepaintTrack() {
    if (g_app.viewState <= VIEW_LIST) return;
    PaintTrackPanel(Lcd(IDC_TRACK), TRUE);
    PaintPlayPanel(Lcd(IDC_PLAY), TRUE);
}

// queuePos after a step forward: past the last entry only REPEAT_ALL wraps to the first; a
// mode of no known value stops as REPEAT_OFF does. False when the queue is over.
bool WrapQueuePos() {
    if (g_app.queuePos < g_app.queueCount) return true;
    if (g_app.repeatMode != REPEAT_ALL) return false;
    g_app.queuePos = 0;
    return true;
}

}  // namespace

int BuildQueue(HWND list, LPCWSTR folder, int chosen) {
    const int matches = CountMusicEntries(folder);
    StringCchCopyW(g_app.queueFolder, PATH_CAPACITY, folder);
    FreeQueueOrder();
    g_app.queueCount = 0;
    if (matches == 0) return 1;

    int* order = AllocInts(matches);
    if (!order) return 0;
    int count = 0;
    int position = 0;
    if (g_app.shuffle) {
        count = ShuffleFolder(folder, chosen, order, matches);
    } else {
        count = WalkList(list, chosen, order, matches, &position);
    }
    if (count <= 0) {
        // Out of memory, or only folders matched: the queue stays empty.
        LocalFree(order);
        return count < 0 ? 0 : 1;
    }
    g_app.queueOrder = order;
    g_app.queueCount = count;
    g_app.queuePos = position;
    return 1;
}

void ShuffleFromPool(int* order, int* pool, int count, int first, int (*draw)()) {
    int remaining = count;
    for (int k = 0; k < count; ++k) {
        const int p = k == 0 ? first
                             : static_cast<int>(static_cast<unsigned int>(draw()) %
                                                static_cast<unsigned int>(remaining));
        order[k] = pool[p];
        // The values after p move down one place, so the pool stays ascending.
        for (int i = p; i + 1 < remaining; ++i) pool[i] = pool[i + 1];
        --remaining;
    }
}

void PlayCurrentEntry(BOOL startPaused) {
    // An entry that does not play is passed over as if it had ended at once (under REPEAT_ONE
    // too: a skip is no replay), at most once round the queue.
    for (int tried = 0; tried < g_app.queueCount; ++tried) {
        if (PlayQueueEntry(g_app.queueOrder[g_app.queuePos], startPaused)) {
            RepaintTrack();
            SaveResumePoint();
            return;
        }
        ++g_app.queuePos;
        if (!WrapQueuePos()) break;
    }
    StopAndClearQueue();
}

void NextTrack() {
    if (g_app.queueCount <= 0) return;
    if (g_app.repeatMode != REPEAT_ONE) ++g_app.queuePos;
    if (!WrapQueuePos()) {
        StopAndClearQueue();
        return;
    }
    PlayCurrentEntry(g_app.paused);
}

void PreviousTrack() {
    if (g_app.queueCount < 1) return;
    const int elapsedSec = g_app.streamOpen ? FSOUND_Stream_GetTime(g_app.stream) / 1000 : 0;
    if (elapsedSec == 0 && g_app.repeatMode != REPEAT_ONE) {
        --g_app.queuePos;
        if (g_app.queuePos < 0)
            g_app.queuePos = g_app.repeatMode == REPEAT_OFF ? 0 : g_app.queueCount - 1;
    }
    PlayCurrentEntry(g_app.paused);
}

void StopAndClearQueue() {
    CloseStream();
    g_app.trackLengthSec = 0;
    g_app.resumeMs = 0;
    g_app.positionSec = 0;
    g_app.queueCount = 0;
    FreeQueueOrder();
    ForgetResumePoint();
    if (g_app.viewState > VIEW_LIST) {
        ShowMainMenu(Lcd(IDC_LIST), u"Explore");
        ShowList();
        FillRectColor(Lcd(IDC_PLAY), g_app.skinColor, nullptr);
    }
    PaintStatusBar(Lcd(IDC_STATUS), TRUE);
}
