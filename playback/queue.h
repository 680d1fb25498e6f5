// The play queue: the music files of one folder in list order or shuffled, and moving in it.
#pragma once

#include "win/windows.h"

// Builds the queue over the music files of `folder` (never a folder named like one) from the
// file entries of `list`, or shuffled with rand() and `chosen` first, with the file of
// enumeration index `chosen` current. Returns 1, or 0 with an empty queue when memory runs out.
int BuildQueue(HWND list, LPCWSTR folder, int chosen);

// Fills `order` with the `count` values of the ascending `pool` in shuffled order: the value at
// pool position `first` leads, and each later one is at position draw() modulo the values
// left, which then close up behind it. `pool` is used up.
void ShuffleFromPool(int* order, int* pool, int count, int first, int (*draw)());

// Plays the entry at queuePos, starting it paused when `startPaused` is set. An entry that
// does not play is passed over as if it had ended at once, at most once round the queue; when
// none plays, the queue stops as at its end (StopAndClearQueue).
void PlayCurrentEntry(BOOL startPaused);

// Plays the next entry under the repeat mode; clears the queue after the last under REPEAT_OFF.
void NextTrack();

// Restarts the current entry, or plays the previous one within the first second.
void PreviousTrack();

// Closes the stream, empties the queue and returns the LCD area to the main menu.
void StopAndClearQueue();
