// How the desktop's keys, mouse and display translate into device terms.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <optional>

#include "win/types.h"

namespace gyrola::device {

/// The virtual-key code of a desktop key: arrows, Enter (either one), Tab, letters and digits
/// (upper-case ASCII), F1 to F12; the desktop's habits as the device's keys: Space as Right
/// (PLAY/PAUSE), Escape and Backspace as Left (MENU). Nothing for others.
std::optional<UINT> VirtualKeyFor(SDL_Keycode key);

/// The application command (WM_APPCOMMAND) of a media key: play/pause, stop, next, previous.
std::optional<short> AppCommandFor(SDL_Keycode key);

/// A point in the window, in device pixels: divided by the scale and kept on the screen.
POINT DevicePoint(int windowX, int windowY, int scale, int width, int height);

/// The largest whole zoom at which a `width` x `height` screen fits an area, at least 1.
int FitScale(int width, int height, int areaWidth, int areaHeight);

/// Where the device screen shows in a window: its top-left corner and its whole zoom.
struct FaceLayout {
    int x = 0;
    int y = 0;
    int scale = 1;
};

/// The `width` x `height` screen at the largest whole zoom that fits an area, centred in it.
FaceLayout CentredFace(int width, int height, int areaWidth, int areaHeight);

}  // namespace gyrola::device
