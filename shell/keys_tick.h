// Keys, the one-second tick, activation and the list box's focus notice of the main window.
#pragma once

#include "win/windows.h"

// WM_KEYDOWN with the virtual-key code.
void OnKeyDown(WPARAM key);
// WM_TIMER: the one-second tick.
void OnTick();
// WM_ACTIVATE with its wParam.
void OnActivate(WPARAM wParam);
// WM_COMMAND with LBN_SETFOCUS: the list box has taken the keyboard focus.
void OnListFocus();
