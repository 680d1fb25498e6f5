// Reads PNG files back in tests: screenshots are checked pixel by pixel.
#pragma once

#include <filesystem>
#include <optional>

#include "core/image.h"

namespace gyrola::test {

/// The picture as 0x00RRGGBB pixels, or with `alpha` as 0xAARRGGBB; nothing when the file is
/// not a readable PNG.
std::optional<device::Image> ReadPng(const std::filesystem::path& file, bool alpha = false);

}  // namespace gyrola::test
