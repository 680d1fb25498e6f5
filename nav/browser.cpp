#include "nav/browser.h"

#include "nav/menu_list.h"
#include "nav/views.h"
#include "panels/draw_helpers.h"
#include "panels/status_bar.h"
#include "playback/music_files.h"
#include "playback/queue.h"
#include "shell/app_state.h"
#include "shell/ids.h"

namespace {

// Whether `folder` + `name` + a tail of `tailLength` units fits a path of PATH_CAPACITY.
bool PathFits(LPCWSTR folder, LPCWSTR name, int tailLength) {
    return lstrlenW(folder) + lstrlenW(name) + tailLength < PATH_CAPACITY;
}

// The length of "\" and the music search's pattern, which follow a folder's name.
int FolderTailLength() {
    return 1 + lstrlenW(MusicPattern());
}

bool EndsWith(LPCWSTR text, LPCWSTR tail) {
    const int length = lstrlenW(text);
    const int tailLength = lstrlenW(tail);
    return length >= tailLength && lstrcmpW(text + length - tailLength, tail) == 0;
}

// Lists the folders and the music files of `folder` in one search of "*.*", each with its index
// in the search that finds it again: a folder's among all entries, a file's among those of the
// music search (folders named with a music extension included). An entry whose path would not
// fit a path of the device is left out: a folder whose music search would not fit could not be
// listed, a file whose name would not fit the now-playing path could not be come back to.
void ListEntries(HWND list, LPCWSTR folder) {
    WCHAR search[PATH_CAPACITY];
    if (FAILED(StringCchCopyW(search, PATH_CAPACITY, folder)) ||
        FAILED(StringCchCatW(search, PATH_CAPACITY, u"*.*"))) {
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE handle = FindFirstFileW(search, &found);
    if (handle == INVALID_HANDLE_VALUE) return;
    // The room a name has in a path below the folder: each length is measured once.
    const int room = PATH_CAPACITY - lstrlenW(folder);
    const int folderTail = FolderTailLength();
    int index = 0;
    int trackIndex = 0;
    do {
        const int length = lstrlenW(found.cFileName);
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const int extension = MusicExtensionLength(found.cFileName);
        const bool isTrack = extension > 0;
        int at = -1;
        int enumIndex = 0;
        if (isFolder && length + folderTail < room) {
            at = AddListItem(list, found.cFileName, TRUE, TRUE);
            enumIndex = index;
        } else if (!isFolder && isTrack && length + 1 < room) {
            found.cFileName[length - extension] = 0;
            at = AddListItem(list, found.cFileName, FALSE, TRUE);
            enumIndex = trackIndex;
        }
        if (at >= 0) {
            SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at),
                         static_cast<LPARAM>(MakeListItemData(enumIndex, isFolder)));
        }
        trackIndex += isTrack;
        ++index;
    } while (FindNextFileW(handle, &found));
    FindClose(handle);
}

// Replaces a shortened list text by the full name of entry `enumIndex` of the folder's scan.
// The folder may have changed since it was listed, so the name found must begin with the
// shown text less its "..."; false when it does not, or the entry is gone.
bool LookUpFullName(LPWSTR name, bool isFolder, int enumIndex) {
    WIN32_FIND_DATAW found;
    if (isFolder) {
        WCHAR search[PATH_CAPACITY];
        if (FAILED(StringCchCopyW(search, PATH_CAPACITY, g_app.browsePath)) ||
            FAILED(StringCchCatW(search, PATH_CAPACITY, u"*.*"))) {
            return false;
        }
        HANDLE handle = FindFirstFileW(search, &found);
        if (handle == INVALID_HANDLE_VALUE) return false;
        bool reached = true;
        for (int i = 0; i < enumIndex && reached; ++i) reached = FindNextFileW(handle, &found);
        FindClose(handle);
        if (!reached) return false;
    } else if (!FindMusicEntry(g_app.browsePath, enumIndex, &found)) {
        return false;
    }
    // The text before the "..." is a prefix of the full name, unit for unit.
    const int shown = lstrlenW(name) - 3;
    for (int i = 0; i < shown; ++i) {
        if (found.cFileName[i] != name[i]) return false;
    }
    StringCchCopyW(name, PATH_CAPACITY, found.cFileName);
    return true;
}

void EnterOrPlay(HWND list, int index) {
    WCHAR name[PATH_CAPACITY];
    GetListText(list, index, name, PATH_CAPACITY);
    const auto data = static_cast<ListItemData>(SendMessageW(list, LB_GETITEMDATA, index, 0));
    const bool isFolder = ListItemIsFolder(data);
    const int enumIndex = ListItemIndex(data);
    if (isFolder) {
        const int length = lstrlenW(name);
        name[length >= 2 ? length - 2 : 0] = 0;  // the "\t>" marker
    }
    if (lstrlenW(name) >= 3 && EndsWith(name, u"...") &&
        !LookUpFullName(name, isFolder, enumIndex)) {
        // The folder changed under the listing: show it as it is now, and open nothing.
        ListFolder(list, g_app.browsePath);
        return;
    }

    // The listing leaves out what would not fit; a name found anew may still be too long.
    if (!PathFits(g_app.browsePath, name, isFolder ? FolderTailLength() : 1)) return;

    if (isFolder) {
        StringCchCatW(g_app.browsePath, PATH_CAPACITY, name);
        StringCchCatW(g_app.browsePath, PATH_CAPACITY, u"\\");
        StringCchCopyW(g_app.titleText, TEXT_CAPACITY, name);
        InvalidateRect(GetDlgItem(g_app.hwndMain, IDC_STATUS), nullptr, TRUE);
        ListFolder(list, g_app.browsePath);
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        return;
    }
    BuildQueue(list, g_app.browsePath, enumIndex);
    StringCchCopyW(g_app.lastFolder, PATH_CAPACITY, g_app.browsePath);
    if (g_app.queueCount > 0) PlayCurrentEntry(FALSE);
    // Nothing of the folder plays: the queue has stopped as at its end, and the list stays.
    if (g_app.queueCount == 0) return;
    StringCchCatW(g_app.browsePath, PATH_CAPACITY, name);
    StringCchCatW(g_app.browsePath, PATH_CAPACITY, u"\\");
    ShowNowPlaying();
}

void GoUp(HWND list) {
    if (lstrcmpW(g_app.browsePath, u"\\") == 0) {
        ShowMainMenu(list, u"Explore");
        return;
    }
    int length = lstrlenW(g_app.browsePath);
    g_app.browsePath[length - 1] = 0;
    WCHAR name[PATH_CAPACITY];
    StringCchCopyW(name, PATH_CAPACITY, g_app.browsePath);
    KeepAfterLast(name, u'\\');
    if (g_app.viewState > 0) name[lstrlenW(name) - MusicExtensionLength(name)] = 0;

    length = lstrlenW(g_app.browsePath);
    while (length > 1 && g_app.browsePath[length - 1] != u'\\') g_app.browsePath[--length] = 0;

    if (lstrcmpW(g_app.browsePath, u"\\") == 0) {
        StringCchCopyW(g_app.titleText, TEXT_CAPACITY, u"Explore");
    } else {
        WCHAR parent[PATH_CAPACITY];
        StringCchCopyNW(parent, PATH_CAPACITY, g_app.browsePath, static_cast<size_t>(length - 1));
        KeepAfterLast(parent, u'\\');
        StringCchCopyW(g_app.titleText, TEXT_CAPACITY, parent);
    }

    if (g_app.viewState > 0) {
        FillRectColor(GetDlgItem(g_app.hwndMain, IDC_PLAY), g_app.skinColor, nullptr);
        ShowList();
    } else {
        ListFolder(list, g_app.browsePath);
    }

    // A shortened entry is found once the name is cut back to the part before its "...".
    int nameLength = lstrlenW(name);
    LRESULT found = SendMessageW(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(name));
    while (found == LB_ERR && nameLength > 1) {
        name[--nameLength] = 0;
        found = SendMessageW(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    PaintStatusBar(GetDlgItem(g_app.hwndMain, IDC_STATUS), TRUE);
}

}  // namespace

BOOL ListFolder(HWND list, LPCWSTR folder) {
    BeginListRefill(list);
    ListEntries(list, folder);
    g_app.listMode = LIST_BROWSER;
    EndListRefill(list);
    return TRUE;
}

BOOL BrowserActivate(HWND list, int index, BOOL enter) {
    if (!enter) {
        GoUp(list);
    } else if (index >= 0) {
        EnterOrPlay(list, index);
    }
    return TRUE;
}

void KeepAfterLast(LPWSTR text, WCHAR ch) {
    const int length = lstrlenW(text);
    if (length == 0) return;
    int position = length - 1;
    while (position > 0 && text[position] != ch) --position;
    // Move what follows the position, with the terminator, to the front.
    for (int i = position + 1; i <= length; ++i) text[i - position - 1] = text[i];
}
