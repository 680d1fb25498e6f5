// Switching the display off and on through the display driver's power escape.
#pragma once

#include "win/windows.h"

// Switches the display on (TRUE) or off (FALSE) and sets displayOff; tells the user when the
// display cannot be switched.
void SetDisplayPower(BOOL on);
