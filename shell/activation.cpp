#include "nav/views.h"
#include "settings/display_power.h"
#include "shell/app_state.h"
#include "shell/keys_tick.h"

void OnActivate(WPARAM wParam) {
    // Another window coming forward wakes a display that "Display Off" switched off.
    if (LOWORD(wParam) == WA_INACTIVE && g_app.displayOff) SetDisplayPower(TRUE);
}

void OnListFocus() {
    // Keys keep coming to the main window; a tap on the list while a track is open shows it.
    SetFocus(g_app.hwndMain);
    if (g_app.streamOpen && g_app.viewState <= VIEW_LIST) {
        ShowNowPlaying();
        g_app.listMode = LIST_NOW_PLAYING;
    }
}
