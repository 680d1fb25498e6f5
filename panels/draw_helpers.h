// Drawing helpers shared by the panel painters: rectangle fills, icons and text fitting.
#pragma once

#include "win/windows.h"

// Fills `rect` (client coordinates of `hwnd`), or the whole client area when `rect` is null,
// with `color`. Draws nothing when the brush cannot be selected.
void FillRectColor(HWND hwnd, COLORREF color, const RECT* rect);

// Shortens `text` in place so that it fits `maxWidth` pixels in hdcMain's font, ending it with
// "..." when anything was cut. The buffer must hold the text's length plus three characters.
void FitTextWithEllipsis(LPWSTR text, int maxWidth);

// The width of `text` in pixels, measured in hdcMain (which holds the UI font).
int TextWidth(LPCWSTR text);

// Draws a small icon at its own size with white as the transparent colour.
void DrawIcon(HDC hdc, HBITMAP icon, int x, int y);
