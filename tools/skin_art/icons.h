// The small black-on-white icons of the LCD panels, drawn pixel by pixel.
#pragma once

#include <string_view>
#include <vector>

#include "picture.h"

namespace gyrola::skin_art {

struct SmallIcon {
    std::string_view name;               // the resource name
    std::string_view file;               // the file under res/
    std::vector<std::string_view> rows;  // '#' black, '.' white (the key colour)
};

/// The eight icons, the same for both skins.
const std::vector<SmallIcon>& SmallIcons();

/// The icon as a palette picture: black and white, white being the key colour.
IndexedImage SmallIconImage(const SmallIcon& icon);

}  // namespace gyrola::skin_art
