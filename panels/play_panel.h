// The play panel: progress, volume or seek bar with its line of times and marks.
#pragma once

#include "win/windows.h"

// Paints the play panel for the current viewState; with `fullErase` it is first filled with
// the skin colour. In the volume view it also applies the volume to the playing stream.
void PaintPlayPanel(HWND panel, BOOL fullErase);
