#include "nav/views.h"
#include "playback/stream.h"
#include "settings/display_power.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "shell/keys_tick.h"
#include "shell/pen.h"
#include "shell/view_steps.h"
#include "skin/face.h"
#include "skin/layout.h"
#include "skin/wheel.h"

namespace {

constexpr int THUMB_KEY_DEGREES = 12;  // the thumb's turn per up or down key
constexpr int VOLUME_KEY_STEP = 5;     // percent per key
constexpr int SEEK_KEY_STEP = 8;       // seconds per key
constexpr DWORD PRESSED_MS = 200;      // a pressed button stays this long after its action
constexpr DWORD LIST_STEP_MS = 100;    // a list step by key settles this long

// VK_UP (-1) or VK_DOWN (+1): turns the thumb and steps whatever the view shows.
void StepByKey(int direction) {
    g_app.idleTicks = 0;
    g_app.thumbAngle =
        MoveThumb(g_app.hwndMain, 0, 0, g_app.thumbAngle + THUMB_KEY_DEGREES * direction);
    switch (g_app.viewState) {
        case VIEW_VOLUME:
            StepVolume(VOLUME_KEY_STEP * direction);
            break;
        case VIEW_SEEK:
            StepSeek(SEEK_KEY_STEP * direction);
            break;
        case VIEW_NOW_PLAYING:
            // The panel repaints itself in the volume view; the volume stays as it is.
            g_app.viewState = VIEW_VOLUME;
            InvalidateRect(GetDlgItem(g_app.hwndMain, IDC_PLAY), nullptr, TRUE);
            break;
        case VIEW_LIST:
            if (StepListSelection(direction)) {
                Sleep(LIST_STEP_MS);
                DrainPenMoves();
            }
            break;
        case VIEW_ABOUT:
            break;
    }
}

}  // namespace

void OnKeyDown(WPARAM key) {
    // While the display is off a key only wakes it.
    if (g_app.displayOff) {
        SetDisplayPower(TRUE);
        return;
    }
    switch (key) {
        case VK_RETURN:
            // As the centre button under the pen: a seek chosen with the keys is kept.
            CommitSeek();
            OnCenterButton();
            return;
        case VK_UP:
            StepByKey(-1);
            return;
        case VK_DOWN:
            StepByKey(1);
            return;
        case VK_LEFT:
            DrawPressedButton(g_app.bmpMenuDn, MENU_BUTTON.at);
            OnMenuButton();
            break;
        case VK_RIGHT:
            DrawPressedButton(g_app.bmpPlayPauseDn, PLAY_PAUSE_BUTTON.at);
            TogglePause();
            break;
        default:
            break;
    }
    // The pressed picture stays while the action runs and a moment after it.
    Sleep(PRESSED_MS);
    RepaintFace();
}
