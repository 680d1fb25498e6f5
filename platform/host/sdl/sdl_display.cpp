/*
 * Tells from the environment, the DRM directory and SDL's driver names what kind of display is at
 * hand, and words the errors for when there is none. Driver names are compared without regard to
 * case. Both messages share the hint about groups, but a console without a DRM device gets a
 * message of its own.
 */
#include "host/sdl/sdl_display.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace gyrola::device {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // A plain char may be negative, which tolower does not accept.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

constexpr const char* kPermission =
    "the user needs the 'video' group for the display and 'input' for its keys and touch";

}  // namespace

bool NamesADisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset.
        if (value && *value) return true;
    }
    return false;
}

bool HasDrmDevice(const std::filesystem::path& dri) {
    std::error_code error;
    // With the error_code overloads, a missing directory ends the loop and gives false instead of
    // throwing.
    for (std::filesystem::directory_iterator it(dri, error), end; !error && it != end;
         it.increment(error)) {
        // card0 counts; a render node such as renderD128 does not.
        if (it->path().filename().string().starts_with("card")) return true;
    }
    return false;
}

bool IsConsoleDriver(std::string_view driver) {
    return SameName(driver, "kmsdrm");
}

bool TakesOwnPixels(std::string_view driver) {
    // So x11 gives true, kmsdrm and Wayland false.
    return !IsConsoleDriver(driver) && !SameName(driver, "wayland");
}

std::string NoDisplayMessage() {
    return std::string(
               "no display: on the console, SDL's kmsdrm driver needs a DRM device "
               "(/dev/dri/card0, none here; ") +
           kPermission +
           "); on Wayland, WAYLAND_DISPLAY names the compositor (a kiosk such as cage); on X, "
           "DISPLAY names the server (or xvfb-run makes one); or run with --headless (and "
           "--script FILE)";
}

std::string ConsoleFailureMessage(std::string_view reason) {
    if (!HasDrmDevice()) {
        return "cannot open the console: SDL's kmsdrm driver needs a DRM device, and /dev/dri "
               "has none (is the panel's driver loaded?)";
    }
    std::string line = "cannot open the console through SDL's kmsdrm driver: ";
    line += reason.empty() ? "SDL gave no reason" : reason;
    line += " (";
    line += kPermission;
    line += ")";
    return line;
}

}  // namespace gyrola::device
