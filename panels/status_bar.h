// The status bar: battery gauge, centred title and the play/pause mark.
#pragma once

#include "win/windows.h"

// Paints the status panel; with `fullErase` it is first filled with the skin colour.
void PaintStatusBar(HWND panel, BOOL fullErase);

// The battery charge in percent, 0..100; 100 when no reading is available.
int GetBatteryPercent();
