#include "panels/play_panel.h"

void PaintPlayPanel(HWND, BOOL) {}
