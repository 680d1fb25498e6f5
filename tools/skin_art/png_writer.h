// Writes PNG files: the previews of the composed face, and the desktop icons with alpha.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace gyrola::skin_art {

/// A picture of 0xRRGGBB pixels, top row first, with an optional alpha value per pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> alpha;  // empty: every pixel opaque

    RgbImage(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(w * h, fill) {}
    std::uint32_t& at(int x, int y) { return pixels[y * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

/// Writes the picture as a PNG, RGBA when it has alpha values, else RGB; false when the file
/// cannot be written.
bool WritePng(const RgbImage& image, const std::filesystem::path& path);

}  // namespace gyrola::skin_art
