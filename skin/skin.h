// The skin: face bitmaps, small icons, hit areas, panel colour and the back buffer.
#pragma once

#include "win/windows.h"

// Creates the back buffer, loads the skin, places the thumb at angle 0, creates the thumb
// save area and loads the small icons. Returns 0.
int InitGraphics(HINSTANCE hInst);

// Replaces the eleven face bitmaps by those of the skin that `skin` names, writes the hit
// areas and skinColor, and recreates skinBrush.
void LoadSkin(HINSTANCE hInst);
