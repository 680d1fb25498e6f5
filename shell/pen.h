// The pen on the player face: corner buttons, the wheel ring and the centre button.
#pragma once

#include "win/windows.h"

// The three pen messages of the main window; lParam carries the point (x low, y high).
void OnPenDown(LPARAM lParam);
void OnPenMove(LPARAM lParam);
void OnPenUp(LPARAM lParam);

// Removes the pen moves queued for the main window after a list step. Pen-ups are kept, so a
// tap that follows a stroke is never lost.
void DrainPenMoves();
