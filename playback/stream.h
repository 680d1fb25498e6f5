// Stream control: opening a queue entry, pause and resume, reopening, volume, end of stream.
#pragma once

#include "win/windows.h"

// Opens the file that is entry `index` of the music search of queueFolder, reads its tags and
// plays it from its start, or leaves it stopped at its start when `startPaused` is set. Returns
// 1, or 0 when no stream is open for it (no such entry, or a file the library cannot open);
// with no such entry the open stream is left as it was.
int PlayQueueEntry(int index, BOOL startPaused);

// Fills `path` (260 characters) with queueFolder + the name of entry `index` of its music
// search. Returns 1, or 0 with `path` unchanged when there is no such entry.
int ResolveQueueEntry(int index, LPWSTR path);

// Reopens the current queue entry after a file failure, resuming at positionSec unless paused.
void ReopenCurrentTrack();

// Pauses the open stream, or resumes it where it was paused.
void TogglePause();

// Stop that can be undone: the sound stops and the open track goes back to its start, where it
// waits paused, its queue kept; PLAY/PAUSE plays it from there.
void StopAtStart();

// Sets the volume, in percent, on the playing channel when a stream is open.
void ApplyVolume(int percent);

// Stops and closes the open stream, if any: no stream is open afterwards.
void CloseStream();

// The sound library's end-of-stream callback (library thread): hands the end to the GUI
// thread by posting WM_STREAM_END to `mainWindow`, the callback's user data. Returns TRUE.
signed char OnStreamEnd(FSOUND_STREAM* stream, void* buffer, int length, void* mainWindow);

// The GUI thread's side of an end notice: advances the queue unless `stream` is no longer the
// open stream.
void HandleStreamEnd(FSOUND_STREAM* stream);
