// The music files of a folder: the extensions of the formats the sound library plays, and the
// one search that finds every music entry, whose order gives each file its enumeration index.
#pragma once

#include "win/windows.h"

// The pattern of the music search: "*.mp3" when .mp3 is the only music extension, else "*.*",
// whose entries FindNextMusic then narrows to those named with a music extension.
LPCWSTR MusicPattern();

// The length of the music extension that ends `name` (5 for "B.FLAC"), in any case, or 0 when
// it ends with none that the sound library plays.
int MusicExtensionLength(LPCWSTR name);

// Starts the music search of `folder` (ending with "\"): the first entry named with a music
// extension, a folder so named included. INVALID_HANDLE_VALUE when the folder and the pattern
// do not fit a path, or nothing is found. The caller closes the handle with FindClose.
HANDLE FindFirstMusic(LPCWSTR folder, LPWIN32_FIND_DATAW found);

// The next entry of a music search. FALSE when there is none.
BOOL FindNextMusic(HANDLE search, LPWIN32_FIND_DATAW found);

// Entry `index` of the music search of `folder`. FALSE when there is no such entry.
BOOL FindMusicEntry(LPCWSTR folder, int index, LPWIN32_FIND_DATAW found);

// The number of entries of the music search of `folder`, folders included.
int CountMusicEntries(LPCWSTR folder);
