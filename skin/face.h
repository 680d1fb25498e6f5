// Composing the player face in the back buffer and showing it.
#pragma once

#include "win/windows.h"

constexpr COLORREF FACE_KEY_COLOR = 0xFF00FF;  // magenta: not drawn in face bitmaps
constexpr COLORREF ICON_KEY_COLOR = 0xFFFFFF;  // white: not drawn in the small icons

// Recomposes the whole face in the back buffer and copies it onto `hdc`.
void PaintSkin(HDC hdc);

// Copies the whole `bitmap`, opaque, to (x, y) of `hdc`.
void BlitBitmap(HDC hdc, HBITMAP bitmap, int x, int y);

// Draws a button's pressed picture straight onto the main window at `at`, whole, magenta key.
void DrawPressedButton(HBITMAP bitmap, POINT at);

// Repaints the face on the main window, which removes any pressed picture.
void RepaintFace();
