#include "panels/about_panel.h"

void PaintAboutPanel(HWND) {}
