// The steps that the wheel and the up and down keys share in the volume, seek and list views.
#pragma once

#include "win/windows.h"

// Moves the volume by `delta` percent, kept within 0..100. A change that lands on or passes
// over a multiple of 10 redraws the volume bar, which applies the volume to the sound.
void StepVolume(int delta);

// Moves the seek position by `deltaSec`, kept within the track; the first step after a commit
// starts from the stream's own time. The stream itself moves at the next tick or tap.
void StepSeek(int deltaSec);

// Moves the stream to the position chosen in the seek view, when one is pending there: the
// tick, a tap and the Enter key commit it alike. Returns whether there was one.
bool CommitSeek();

// Moves the list selection by `delta`, kept within the list, and redraws the scroll indicator.
// Returns whether the selection moved.
bool StepListSelection(int delta);

// Whether a volume change from `from` to `to` lands on or passes over a multiple of 10: only
// such changes redraw the volume bar and reach the sound.
bool ReachesMultipleOfTen(int from, int to);
