// Reduction of a rendered picture to an 8-bit palette picture.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "picture.h"

namespace gyrola::skin_art {

struct PaletteRules {
    std::optional<std::uint32_t> key = {};  // the key colour: key pixels only, never a visible one
    std::vector<std::uint32_t> exact = {};  // colours kept exactly wherever a pixel has them
};

/// The picture in at most 256 colours: the exact colours, the key, and the rest chosen by
/// median cut refined with a few k-means passes, all in a fixed order so that the same
/// picture always gives the same bytes. Throws std::runtime_error when a visible colour
/// comes close enough to the key colour to be mistaken for it.
IndexedImage Quantize(const Picture& picture, const PaletteRules& rules);

}  // namespace gyrola::skin_art
