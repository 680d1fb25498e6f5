// BMP files (8-bit palette and 24-bit, bottom-up or top-down) decoded to 32-bit pixels.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "core/image.h"

namespace gyrola::device {

/// The picture, or nothing when the data is not a BMP the device reads.
std::optional<Image> DecodeBmp(std::span<const std::byte> data);

}  // namespace gyrola::device
