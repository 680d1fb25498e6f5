// The desktop's media controls: media keys, the sound menu, other programs. Their commands run
// here through the operations the buttons call, so that screen, sound and settings change as
// by hand; and the device is handed a copy of what the player plays whenever that changes.
#pragma once

#include "win/windows.h"

// WM_APPCOMMAND: play/pause, play, pause, next, previous and stop.
void OnAppCommand(LPARAM lParam);

// The device's media messages, WM_MEDIA_SEEK to WM_MEDIA_QUIT.
void OnMediaCommand(UINT message, WPARAM wParam, LPARAM lParam);

// Runs after every message of the main window: hands the device what the player plays when it
// differs from the copy handed over last, or when the play position has jumped.
void PublishPlayerInfo();
