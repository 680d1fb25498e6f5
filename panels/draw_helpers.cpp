#include "panels/draw_helpers.h"

void FillRectColor(HWND, COLORREF, const RECT*) {}

void FitTextWithEllipsis(LPWSTR, int) {}
