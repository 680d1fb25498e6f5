/*
 * Draws the program's icon once per desktop size, scaling the drawing rather than resizing a
 * finished picture.
 */
#include "desktop_icon.h"

#include <algorithm>
#include <cmath>

#include "app_icon.h"
#include "picture.h"

namespace gyrola::skin_art {

namespace {

RgbImage DrawIcon(int size) {
    // Icon units per output pixel: 2.0 at size 16, 0.125 at size 256.
    const double pixel = static_cast<double>(kAppIconSize) / size;
    // About eight samples per pixel of the 32-pixel drawing, and never fewer than 2x2.
    const int ss = std::max(2, 8 * kAppIconSize / size);
    Scene icon = [pixel](Vec p) { return AppIconSample(p, pixel); };
    Picture picture = Render(icon, size, size, {0, 0}, pixel, ss, 0.0);
    RgbImage image(size, size);
    image.alpha.resize(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = ToRgb8(picture.color[i]);
        image.alpha[i] = static_cast<std::uint8_t>(std::lround(Clamp01(picture.opaque[i]) * 255.0));
    }
    return image;
}

}  // namespace

std::vector<DesktopIcon> BuildDesktopIcons() {
    std::vector<DesktopIcon> icons;
    for (int size : kDesktopIconSizes) {
        const std::string side = std::to_string(size);
        icons.push_back({"hicolor/" + side + "x" + side + "/apps/gyrola.png", DrawIcon(size)});
    }
    return icons;
}

}  // namespace gyrola::skin_art
