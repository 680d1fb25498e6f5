// The main window procedure: the one dispatcher of every input of the player.
#pragma once

#include "win/windows.h"

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
