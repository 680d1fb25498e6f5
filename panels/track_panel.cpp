#include "panels/track_panel.h"

void PaintTrackPanel(HWND, BOOL) {}
