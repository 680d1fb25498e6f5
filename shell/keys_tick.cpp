#include "shell/keys_tick.h"

#include "nav/views.h"
#include "shell/app_state.h"

void OnKeyDown(WPARAM) {}

void OnTick() {}

void OnActivate(WPARAM) {}

void OnListFocus() {
    // Keys keep coming to the main window; a tap on the list while a track is open shows it.
    SetFocus(g_app.hwndMain);
    if (g_app.streamOpen && g_app.viewState <= VIEW_LIST) {
        ShowNowPlaying();
        g_app.listMode = LIST_NOW_PLAYING;
    }
}
