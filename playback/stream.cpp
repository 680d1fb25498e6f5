#include "playback/stream.h"

void PlayQueueEntry(int, BOOL) {}

int ResolveQueueEntry(int, LPWSTR) {
    return 0;
}

void ReopenCurrentTrack() {}

void TogglePause() {}

void ApplyVolume(int) {}

signed char OnStreamEnd(FSOUND_STREAM*, void*, int, void*) {
    return 0;
}

void HandleStreamEnd(FSOUND_STREAM*) {}
