// Wheel geometry: pen angles about the wheel centre, wheel steps, and the thumb on the ring.
#pragma once

#include "win/windows.h"

// The angle of (x, y) about the wheel centre in whole degrees, 0..359: 0 to the right,
// growing clockwise on the screen.
int WheelAngle(int x, int y);

// +1 when (x2, y2) lies clockwise of (x1, y1), -1 counterclockwise, 0 when the two are less
// than `threshold` whole degrees apart.
int WheelStep(int x1, int y1, int x2, int y2, int threshold);

// Moves the thumb and shows it on `hwnd`. With x and y both non-zero the new angle is the
// angle of (x, y) less `angle` (a grab offset); otherwise it is `angle`. Returns it.
int MoveThumb(HWND hwnd, int x, int y, int angle);
