// The about panel: product name and version, maker, rights notice and web address.
#pragma once

#include "win/windows.h"

// Paints the four lines of the about panel.
void PaintAboutPanel(HWND panel);
