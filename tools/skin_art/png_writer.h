// Writes 24-bit PNG files: the previews of the composed face.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace gyrola::skin_art {

/// A picture of 0xRRGGBB pixels, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    RgbImage(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(w * h, fill) {}
    std::uint32_t& at(int x, int y) { return pixels[y * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

/// Writes the picture as a PNG; false when the file cannot be written.
bool WritePng(const RgbImage& image, const std::filesystem::path& path);

}  // namespace gyrola::skin_art
