#include "settings/display_power.h"

#include "shell/app_state.h"
#include "shell/ids.h"

namespace {

// While the display is off the LCD windows take no touch: the pen goes to the face beneath,
// where a touch only wakes the display, and the hidden list cannot change unseen.
void EnableLcdWindows(BOOL enable) {
    const int lcdIds[] = {IDC_LIST, IDC_STATUS, IDC_SCROLL, IDC_TRACK, IDC_PLAY, IDC_ABOUT};
    for (int id : lcdIds) {
        if (HWND lcd = GetDlgItem(g_app.hwndMain, id)) EnableWindow(lcd, enable);
    }
}

}  // namespace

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
        EnableLcdWindows(on);
    }
    ReleaseDC(nullptr, screen);
}
