/*
 * Searches a folder for entries whose names end in an extension that the sound library says it
 * plays. FindFirstMusic opens the search and FindNextMusic moves it on, both passing over other
 * names, so counting and fetching by index walk the same sequence. An index is a place in that
 * sequence, so it holds only while the folder's contents and the playable formats stay the same.
 */
#include "playback/music_files.h"

#include "shell/app_state.h"

namespace {

struct MusicExtension {
    LPCWSTR name;      // as a file name ends
    const char* ansi;  // as the sound library is asked about it
};

// MPEG audio first: the handheld's one format.
constexpr MusicExtension MUSIC_EXTENSIONS[] = {
    {u".mp3", ".mp3"}, {u".flac", ".flac"}, {u".ogg", ".ogg"},
    {u".oga", ".oga"}, {u".opus", ".opus"}, {u".m4a", ".m4a"},
};
constexpr int MUSIC_EXTENSION_COUNT = sizeof(MUSIC_EXTENSIONS) / sizeof(MUSIC_EXTENSIONS[0]);
constexpr int LONGEST_MUSIC_EXTENSION = 5;  // ".flac", ".opus"

bool Plays(const MusicExtension& extension) {
    return FSOUND_Stream_PlaysFileType(extension.ansi) == 1;
}

}  // namespace

LPCWSTR MusicPattern() {
    // Starts at 1 because .mp3, at 0, is what the narrow pattern already finds; one other playable
    // format widens the search.
    for (int i = 1; i < MUSIC_EXTENSION_COUNT; ++i) {
        if (Plays(MUSIC_EXTENSIONS[i])) return u"*.*";
    }
    return u"*.mp3";
}

int MusicExtensionLength(LPCWSTR name) {
    // Extensions hold one dot: the name's last dot, among its last few units, begins it.
    const int length = lstrlenW(name);
    // For "B.FLAC" the length is 6, dot steps from 5 back to 1, and the result is 6 - 1 = 5. An
    // empty name starts at -1 and gives 0.
    int dot = length - 1;
    while (dot >= 0 && dot >= length - LONGEST_MUSIC_EXTENSION && name[dot] != u'.') --dot;
    if (dot < 0 || name[dot] != u'.') return 0;
    for (const MusicExtension& extension : MUSIC_EXTENSIONS) {
        if (lstrcmpiW(name + dot, extension.name) == 0) return Plays(extension) ? length - dot : 0;
    }
    return 0;
}

HANDLE FindFirstMusic(LPCWSTR folder, LPWIN32_FIND_DATAW found) {
    WCHAR pattern[PATH_CAPACITY];
    if (FAILED(StringCchCopyW(pattern, PATH_CAPACITY, folder)) ||
        FAILED(StringCchCatW(pattern, PATH_CAPACITY, MusicPattern()))) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE search = FindFirstFileW(pattern, found);
    if (search == INVALID_HANDLE_VALUE) return search;
    // Under "*.*" the first entry found may be no music, so the search moves on until `found`
    // holds a match.
    if (MusicExtensionLength(found->cFileName) > 0 || FindNextMusic(search, found)) return search;
    FindClose(search);
    return INVALID_HANDLE_VALUE;
}

BOOL FindNextMusic(HANDLE search, LPWIN32_FIND_DATAW found) {
    while (FindNextFileW(search, found)) {
        if (MusicExtensionLength(found->cFileName) > 0) return TRUE;
    }
    return FALSE;
}

BOOL FindMusicEntry(LPCWSTR folder, int index, LPWIN32_FIND_DATAW found) {
    HANDLE search = FindFirstMusic(folder, found);
    if (search == INVALID_HANDLE_VALUE) return FALSE;
    bool reached = true;
    // Entry 0 is already in `found`, so index 3 takes three steps.
    for (int i = 0; i < index && reached; ++i) reached = FindNextMusic(search, found);
    FindClose(search);
    return reached ? TRUE : FALSE;
}

int CountMusicEntries(LPCWSTR folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstMusic(folder, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 1;
    while (FindNextMusic(search, &found)) ++count;
    FindClose(search);
    return count;
}
