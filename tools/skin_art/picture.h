// Pictures on their way to the resource files: rendered in floating point, then reduced to
// 256 palette colours.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "color.h"
#include "geometry.h"

namespace gyrola::skin_art {

/// A rendered picture; pixels marked `key` take the key colour and show what lies beneath.
/// `opaque` keeps each pixel's opaque share, for pictures with an alpha channel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> color;
    std::vector<std::uint8_t> key;
    std::vector<double> opaque;

    Picture(int w, int h) : width(w), height(h), color(w * h), key(w * h, 0), opaque(w * h, 1.0) {}
    Rgb& at(int x, int y) { return color[y * width + x]; }
    bool isKey(int x, int y) const { return key[y * width + x] != 0; }
};

/// A picture of palette indices with its 256-entry palette of 0xRRGGBB colours.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::array<std::uint32_t, 256> palette{};
    std::vector<std::uint8_t> index;

    std::uint32_t pixel(int x, int y) const { return palette[index[y * width + x]]; }
};

/// What a scene shows at one point: its colour, and how much the point belongs to the
/// opaque part of the picture being cut from the scene (1 for pictures without a key).
struct Sample {
    Rgb color;
    double opaque = 1.0;
};

using Scene = std::function<Sample(Vec)>;

/// Renders a width x height picture of `scene`; its pixel (0, 0) covers the square of side
/// `scale` at `origin`. Each pixel averages ss x ss samples in linear light; a pixel whose
/// opaque share stays below `keyBelow` becomes a key pixel.
Picture Render(const Scene& scene, int width, int height, Vec origin, double scale, int ss,
               double keyBelow);

/// The 0xRRGGBB value nearest to a floating-point colour.
std::uint32_t ToRgb8(Rgb c);

}  // namespace gyrola::skin_art
