// Pictures for a person to judge the art by: the faces composed as the player draws them.
#pragma once

#include <filesystem>
#include <vector>

#include "art_set.h"

namespace gyrola::skin_art {

/// Writes PNG previews into `dir`: each skin's face at 1x and 3x, with the thumb at several
/// angles and with each button pressed, and the small icons enlarged. False on a write error.
bool WritePreviews(const std::vector<ArtFile>& art, const std::filesystem::path& dir);

}  // namespace gyrola::skin_art
