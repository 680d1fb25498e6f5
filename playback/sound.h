// Starting the sound library and naming its errors.
#pragma once

#include "win/windows.h"

// Starts the sound library, retrying for about a second; on failure shows the library's error
// in a message box owned by `owner`. Returns 1 when the library is ready, else 0.
int InitSound(HWND owner);

// The text of a sound library error code; "Unknown error" for codes it does not know.
const char* SoundErrorText(unsigned int code);
