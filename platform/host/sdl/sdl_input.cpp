/*
 * Stateless lookups and integer geometry that SdlHost calls while handling events and laying out
 * its window. A key press is tried as a media command first, then as a virtual key; an empty
 * result drops it. CentredFace builds on FitScale, and its corner must be subtracted from a window
 * point before DevicePoint sees it.
 */
#include "host/sdl/sdl_input.h"

#include <algorithm>

#include "win/media.h"
#include "win/user.h"

namespace gyrola::device {

namespace {
constexpr UINT kVkF1 = 0x70;
}

std::optional<UINT> VirtualKeyFor(SDL_Keycode key) {
    // SDL's letter keycodes are contiguous lower-case ASCII, so the offset from 'a' carries over:
    // SDLK_c gives 'A' + 2, 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + static_cast<UINT>(key - SDLK_F1);
    switch (key) {
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_SPACE:
            return VK_RIGHT;
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
            return VK_LEFT;
        case SDLK_TAB:
            return VK_TAB;
        default:
            return std::nullopt;
    }
}

std::optional<short> AppCommandFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_AUDIOPLAY:
            return APPCOMMAND_MEDIA_PLAY_PAUSE;
        case SDLK_AUDIOSTOP:
            return APPCOMMAND_MEDIA_STOP;
        case SDLK_AUDIONEXT:
            return APPCOMMAND_MEDIA_NEXTTRACK;
        case SDLK_AUDIOPREV:
            return APPCOMMAND_MEDIA_PREVIOUSTRACK;
        default:
            return std::nullopt;
    }
}

POINT DevicePoint(int windowX, int windowY, int scale, int width, int height) {
    const int s = std::max(scale, 1);
    // Clamping needs a width and height of at least 1. At scale 3 and width 240, 725 / 3 = 241
    // becomes 239.
    return {std::clamp(windowX / s, 0, width - 1), std::clamp(windowY / s, 0, height - 1)};
}

int FitScale(int width, int height, int areaWidth, int areaHeight) {
    if (width <= 0 || height <= 0) return 1;
    // The tighter side decides: 240x320 in 1920x1040 gives min(8, 3) = 3.
    return std::max(1, std::min(areaWidth / width, areaHeight / height));
}

FaceLayout CentredFace(int width, int height, int areaWidth, int areaHeight) {
    const int scale = FitScale(width, height, areaWidth, areaHeight);
    // An area smaller than the screen gives a negative corner, cropping both sides: width 240 in
    // 200 starts at -20.
    return {(areaWidth - width * scale) / 2, (areaHeight - height * scale) / 2, scale};
}

}  // namespace gyrola::device
