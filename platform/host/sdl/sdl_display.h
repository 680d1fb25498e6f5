// Which of SDL's video drivers the desktop host opens its window on, and what it says when
// there is none: X or Wayland when the environment names one, else the bare console through
// SDL's kmsdrm driver when the machine has a DRM device.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace gyrola::device {

/// Whether the environment names a display (DISPLAY, WAYLAND_DISPLAY) or a driver
/// (SDL_VIDEODRIVER, as tests do).
bool NamesADisplay();

/// Whether `dri` holds a DRM device (card0, card1, ...) for SDL's kmsdrm driver.
bool HasDrmDevice(const std::filesystem::path& dri = "/dev/dri");

/// Whether `driver` (SDL's name for it, in any case) is the console's: kmsdrm.
bool IsConsoleDriver(std::string_view driver);

/// Whether SDL's `driver` takes the program's own pixels for a window (X11 does); those that
/// take none (Wayland, kmsdrm) need a renderer for the window's surface.
bool TakesOwnPixels(std::string_view driver);

/// The line for a machine with no display at all: the ways the player can run.
std::string NoDisplayMessage();

/// The line for SDL's console driver failing to start with `reason`: the missing DRM device,
/// or the permission it needs.
std::string ConsoleFailureMessage(std::string_view reason);

}  // namespace gyrola::device
