#include "playback/queue.h"

int BuildQueue(HWND, LPCWSTR, int) {
    return 0;
}

void NextTrack() {}

void PreviousTrack() {}

void StopAndClearQueue() {}

int CountMatches(LPCWSTR) {
    return 0;
}
