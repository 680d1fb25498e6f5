// The program's icon for the desktop: the same drawing as the icon resource, at each size
// of the hicolor icon theme, with clear corners.
#pragma once

#include <string>
#include <vector>

#include "png_writer.h"

namespace gyrola::skin_art {

inline constexpr int kDesktopIconSizes[] = {16, 32, 48, 64, 128, 256};

struct DesktopIcon {
    std::string file;  // its path under res/: hicolor/NxN/apps/gyrola.png
    RgbImage image;
};

/// The icon at every size of kDesktopIconSizes.
std::vector<DesktopIcon> BuildDesktopIcons();

}  // namespace gyrola::skin_art
