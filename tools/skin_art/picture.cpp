/*
 * Samples a scene on a fine grid, averages the samples of each pixel in linear light, and converts
 * finished colours to 8 bits per channel.
 */
#include "picture.h"

#include <cmath>

namespace gyrola::skin_art {

namespace {

// Light is averaged with a gamma of 2: close to the screen's response, and exact to undo.
Rgb ToLinear(Rgb c) {
    return {Clamp01(c.r) * Clamp01(c.r), Clamp01(c.g) * Clamp01(c.g), Clamp01(c.b) * Clamp01(c.b)};
}

Rgb FromLinear(Rgb c) {
    return {std::sqrt(c.r), std::sqrt(c.g), std::sqrt(c.b)};
}

}  // namespace

Picture Render(const Scene& scene, int width, int height, Vec origin, double scale, int ss,
               double keyBelow) {
    Picture picture(width, height);
    // With scale 1 and ss 4 the step is 0.25, and samples sit at 0.125, 0.375, 0.625 and 0.875
    // across the pixel.
    const double step = scale / ss;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb sum;
            double opaque = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    Vec p{origin.x + x * scale + (sx + 0.5) * step,
                          origin.y + y * scale + (sy + 0.5) * step};
                    Sample s = scene(p);
                    // The opaque share does not weight the colour, so a scene must return a
                    // fitting colour even where it is transparent.
                    sum = sum + ToLinear(s.color);
                    opaque += s.opaque;
                }
            }
            const double n = ss * ss;
            picture.at(x, y) = FromLinear(sum * (1.0 / n));
            picture.opaque[y * width + x] = opaque / n;
            // A share equal to keyBelow stays visible.
            picture.key[y * width + x] = opaque / n < keyBelow ? 1 : 0;
        }
    }
    return picture;
}

std::uint32_t ToRgb8(Rgb c) {
    auto channel = [](double v) {
        // Rounds to the nearest step: 0.5 becomes 127.5 and then 128.
        return static_cast<std::uint32_t>(std::lround(Clamp01(v) * 255.0));
    };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

}  // namespace gyrola::skin_art
