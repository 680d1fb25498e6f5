// Colours as floating-point RGB in 0..1, the working form of the renderer before the palette.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gyrola::skin_art {

struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

inline double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

/// Linear interpolation from `a` (t = 0) to `b` (t = 1); t is clamped.
inline Rgb Mix(Rgb a, Rgb b, double t) {
    t = Clamp01(t);
    return a * (1.0 - t) + b * t;
}

/// A grey of the given level.
inline Rgb Grey(double v) {
    return {v, v, v};
}

/// The colour of a 0xRRGGBB value.
inline Rgb Hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

/// Adds `amount` to all three channels: brightens (positive) or darkens (negative).
inline Rgb Lift(Rgb c, double amount) {
    return c + Grey(amount);
}

/// Hermite step from 0 at `e0` to 1 at `e1`.
inline double SmoothStep(double e0, double e1, double x) {
    double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace gyrola::skin_art
