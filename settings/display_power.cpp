#include "settings/display_power.h"

#include "shell/app_state.h"

void SetDisplayPower(BOOL on) {
    HDC screen = GetDC(nullptr);
    const int escape = SETPOWERMANAGEMENT;
    if (!ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0,
                   nullptr)) {
        MessageBoxW(nullptr, u"Sorry, your Pocket PC does not support DisplayOff",
                    u"Pocket PC Display Off Feature", MB_OK);
    } else {
        const VIDEO_POWER_MANAGEMENT power = {sizeof(VIDEO_POWER_MANAGEMENT), 1,
                                              on ? VideoPowerOn : VideoPowerOff};
        ExtEscape(screen, SETPOWERMANAGEMENT, sizeof power, reinterpret_cast<LPCSTR>(&power), 0,
                  nullptr);
        g_app.displayOff = !on;
    }
    ReleaseDC(nullptr, screen);
}
