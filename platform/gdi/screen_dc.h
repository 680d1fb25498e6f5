// Contexts that draw on the screen framebuffer, handed out by the window system (GetDC,
// BeginPaint) for a window's client area.
#pragma once

#include <vector>

#include "win/types.h"

namespace gyrola::device {

/// A context whose (0, 0) is the screen point `origin` and which touches only the screen
/// rectangles in `clip` (the window's visible client area, less its visible children).
HDC CreateScreenDC(POINT origin, std::vector<RECT> clip);
/// Replaces the origin and clip of a context made by CreateScreenDC.
void SetScreenDCClip(HDC hdc, POINT origin, std::vector<RECT> clip);
/// Releases a context made by CreateScreenDC; false for any other handle.
bool DestroyScreenDC(HDC hdc);

}  // namespace gyrola::device
