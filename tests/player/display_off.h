// The display switched off as "Display Off" leaves it: the screen's power off through the
// display's escape, and the player's flag set.
#pragma once

#include "shell/app_state.h"
#include "win/windows.h"

namespace gyrola::test {

inline void SwitchDisplayOff() {
    VIDEO_POWER_MANAGEMENT power{sizeof(VIDEO_POWER_MANAGEMENT), 1, VideoPowerOff};
    HDC screen = GetDC(nullptr);
    ExtEscape(screen, SETPOWERMANAGEMENT, sizeof power, reinterpret_cast<LPCSTR>(&power), 0,
              nullptr);
    ReleaseDC(nullptr, screen);
    g_app.displayOff = true;
}

}  // namespace gyrola::test
