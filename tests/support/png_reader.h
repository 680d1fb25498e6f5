// Reads PNG files back in tests: screenshots are checked pixel by pixel.
#pragma once

#include <filesystem>
#include <optional>

#include "core/image.h"

namespace gyrola::test {

/// The picture as 0x00RRGGBB pixels, or nothing when the file is not a readable PNG.
std::optional<device::Image> ReadPng(const std::filesystem::path& file);

}  // namespace gyrola::test
