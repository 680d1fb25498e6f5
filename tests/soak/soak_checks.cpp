/*
 * Compares the player's global state record with the device's windows, streams and objects, and
 * returns the first contradiction as text, or an empty string when there is none. CheckInvariants
 * runs its checks from the queue to the texts, and that order decides which one is reported when
 * several fail. CheckReleased needs a DeviceCounts taken on the same device before the player
 * started.
 */
#include "soak_checks.h"

#include <algorithm>

#include "core/device.h"
#include "gdi/gdi_state.h"
#include "kernel/kernel_state.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "sound/library.h"
#include "sound/sound_state.h"
#include "user/user_state.h"

namespace gyrola::soak {
namespace {

// Looks at `capacity` units and no further, so a missing terminator is reported without reading
// past the array.
bool Terminated(const WCHAR* text, int capacity) {
    return std::find(text, text + capacity, u'\0') != text + capacity;
}

// The window's own visibility flag: the LCD windows keep theirs while the main window is hidden.
bool Shown(int id) {
    HWND hwnd = GetDlgItem(g_app.hwndMain, id);
    return hwnd && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// A closed stream can leave a pointer that is not null, so the library is asked for its length: an
// error means the stream is gone. A null stream or an absent library counts as not live.
bool LiveStream(FSOUND_STREAM* stream) {
    auto& library = device::Current().sound->library;
    int ms = 0;
    return stream && library && library->GetLengthMs(stream, ms) == FMOD_ERR_NONE;
}

std::string CheckQueue() {
    if (g_app.queueCount < 0) return "queueCount is negative";
    if (g_app.queueCount == 0) return g_app.queueOrder ? "no queue, yet queueOrder is set" : "";
    if (!g_app.queueOrder) return "a queue without queueOrder";
    // Every entry is read: a shorter block shows under AddressSanitizer.
    for (int i = 0; i < g_app.queueCount; ++i) {
        if (g_app.queueOrder[i] < 0) return "a negative enumeration index in queueOrder";
    }
    // Reached with at least one entry, so a queue of 3 allows positions 0 to 2. An empty queue has
    // returned above, and its queuePos is not checked.
    if (g_app.queuePos < 0 || g_app.queuePos >= g_app.queueCount) {
        return "queuePos " + std::to_string(g_app.queuePos) + " outside the queue of " +
               std::to_string(g_app.queueCount);
    }
    return "";
}

std::string CheckStream() {
    if (g_app.streamOpen && !LiveStream(g_app.stream)) return "streamOpen with no live stream";
    if (!g_app.streamOpen && g_app.stream) return "a stream kept after it was closed";
    // Both ends are allowed, since a track may stand at its very end. With a length of 0 the
    // position must be 0 too.
    if (g_app.positionSec < 0 || g_app.positionSec > g_app.trackLengthSec) {
        return "positionSec " + std::to_string(g_app.positionSec) + " outside 0.." +
               std::to_string(g_app.trackLengthSec);
    }
    if (g_app.volume < 0 || g_app.volume > 100) {
        return "volume " + std::to_string(g_app.volume) + " outside 0..100";
    }
    return "";
}

std::string CheckViews() {
    if (!Shown(IDC_LIST) && !Shown(IDC_TRACK) && !Shown(IDC_ABOUT)) {
        return g_app.viewState == VIEW_LIST ? "" : "a view with no LCD window";  // start-up
    }
    const bool nowPlaying = g_app.viewState > VIEW_LIST;
    // Both sides are truth values that must agree. A now-playing view needs the track and play
    // windows shown and the list and scroll windows hidden; for the other views it is enough that
    // this exact combination is absent.
    if (nowPlaying !=
        (Shown(IDC_TRACK) && Shown(IDC_PLAY) && !Shown(IDC_LIST) && !Shown(IDC_SCROLL))) {
        return "viewState " + std::to_string(g_app.viewState) +
               " does not match the visible track, play, list and scroll windows";
    }
    if ((g_app.viewState == VIEW_ABOUT) != Shown(IDC_ABOUT)) {
        return "viewState " + std::to_string(g_app.viewState) + " does not match the about panel";
    }
    // The range tests, like nowPlaying above, rest on the numeric order of the view constants, so
    // a new view must fit into that order.
    if (g_app.viewState < VIEW_ABOUT || g_app.viewState > VIEW_SEEK) return "viewState unknown";
    if (g_app.listMode < LIST_MAIN_MENU || g_app.listMode > LIST_SKINS) return "listMode unknown";
    return "";
}

std::string CheckTexts() {
    const std::pair<const WCHAR*, int> texts[] = {
        {g_app.titleText, TEXT_CAPACITY},   {g_app.tags.title, TEXT_CAPACITY},
        {g_app.tags.artist, TEXT_CAPACITY}, {g_app.tags.album, TEXT_CAPACITY},
        {g_app.tags.genre, TEXT_CAPACITY},  {g_app.browsePath, PATH_CAPACITY},
        {g_app.lastFolder, PATH_CAPACITY},  {g_app.queueFolder, PATH_CAPACITY}};
    // Runs parallel to `texts`: an entry added to one must go to the same place in the other, or
    // the wrong field is named.
    const char* names[] = {"titleText",  "tags.title", "tags.artist", "tags.album",
                           "tags.genre", "browsePath", "lastFolder",  "queueFolder"};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        if (!Terminated(texts[i].first, texts[i].second)) {
            return std::string(names[i]) + " is not terminated within its capacity";
        }
    }
    return "";
}

}  // namespace

std::string CheckInvariants() {
    for (auto check : {CheckQueue, CheckStream, CheckViews, CheckTexts}) {
        std::string broken = check();
        if (!broken.empty()) return broken;
    }
    return "";
}

DeviceCounts CountDeviceObjects() {
    return {device::Gdi().objects.LiveCount(), device::Current().kernel->objects.LiveCount()};
}

std::string CheckReleased(const DeviceCounts& before) {
    const DeviceCounts now = CountDeviceObjects();
    if (IsWindow(g_app.hwndMain)) return "the main window is still there";
    if (!device::User().windows.TopLevel().empty()) return "a top-level window is still there";
    if (!device::User().dcs.empty()) return "a window's context was not released";
    // The stream is left to the sound library, which ends with the device: quit makes no
    // stream call.
    if (g_app.queueOrder) return "the queue's order was kept";
    // The match is exact, so too few objects fail as well as too many: with 40 before, 41 passes
    // while 40 and 42 do not.
    if (now.gdiObjects != before.gdiObjects + 1) {
        return std::to_string(now.gdiObjects) + " GDI objects live, " +
               std::to_string(before.gdiObjects + 1) + " expected";
    }
    if (now.kernelObjects != before.kernelObjects) {
        return std::to_string(now.kernelObjects) + " files or searches open, " +
               std::to_string(before.kernelObjects) + " expected";
    }
    return "";
}

}  // namespace gyrola::soak
