// Writes palette pictures as 8-bit BMP files.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace gyrola::skin_art {

/// The bytes of an uncompressed 8-bit BMP: file header, 40-byte info header, 256-entry
/// palette, rows bottom-up padded to four bytes. No time stamp or other varying field.
std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image);

}  // namespace gyrola::skin_art
