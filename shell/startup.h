// Start-up of the player, its main window, and the release of what start-up created.
#pragma once

#include "win/windows.h"

// Shows the main window of a running player and brings it forward, as a second start does.
void BringToFront(HWND hwnd);

// Registers the main class, reads the screen size and creates the full-screen main window into
// hwndMain; hwndMain stays null on failure, after a message box.
void CreateMainWindow(HINSTANCE hInst);

// The screen's size in pixels, from the screen's device context.
void GetScreenSize(int* width, int* height);

// Lets the shell's desktop window finish a pending repaint, when there is one.
void RefreshDesktop();

// The second half of start-up, run on WM_DEFERRED_INIT: settings, font, list box, panels,
// graphics, main menu and sound.
void DeferredInit();

// Releases the bitmaps, buffers, font, brush, queue array and main context of start-up.
void ReleaseResources();
