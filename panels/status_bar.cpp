#include "panels/status_bar.h"

void PaintStatusBar(HWND, BOOL) {}

int GetBatteryPercent() {
    return 0;
}
