// The track panel: title, artist and album of the current track, repeat and shuffle marks.
#pragma once

#include "win/windows.h"

// Paints the track panel; with `fullErase` it is first filled with the skin colour.
void PaintTrackPanel(HWND panel, BOOL fullErase);
