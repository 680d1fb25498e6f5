#include "materials.h"

#include <cmath>

#include "noise.h"

namespace gyrola::skin_art {

namespace {

// Long horizontal streaks of three widths, strongest for the coarse ones.
double Brushing(Vec p, std::uint32_t seed) {
    return 0.030 * ValueNoise(p.x * 0.015, p.y * 1.1, seed) +
           0.020 * ValueNoise(p.x * 0.040, p.y * 2.3, seed + 1) +
           0.012 * ValueNoise(p.x * 0.100, p.y * 4.7, seed + 2);
}

Rgb BrushedPlate(const Look& look, Vec p) {
    // Lit from above: bright at the top, with a broad soft band of light across the middle.
    double v = 0.86 - 0.13 * (p.y / 320.0);
    double band = (p.y - 0.35 * p.x - 150.0) / 70.0;
    v += 0.035 * std::exp(-band * band);
    v += Brushing(p, look.seed);
    return Rgb{v * 0.985, v * 0.992, v * 1.004};
}

// The holes sit on a staggered grid; returns the offset from `p` to the nearest hole.
Vec NearestHole(Vec p) {
    const double pitch = 6.0;
    const double rowStep = 5.196152422706632;  // pitch * sqrt(3) / 2
    auto row = static_cast<long>(std::floor(p.y / rowStep));
    Vec best{1e9, 1e9};
    for (long r = row - 1; r <= row + 1; ++r) {
        double shift = (r & 1) != 0 ? pitch * 0.5 : 0.0;
        double col = std::floor((p.x - shift) / pitch + 0.5);
        for (double c = col - 1; c <= col + 1; ++c) {
            Vec q = p - Vec{c * pitch + shift + 1.5, double(r) * rowStep + 2.0};
            if (Dot(q, q) < Dot(best, best)) best = q;
        }
    }
    return best;
}

Rgb PerforatedPlate(const Look& look, Vec p) {
    double v = 0.27 - 0.09 * (p.y / 320.0) + 0.008 * ValueNoise(p.x * 0.3, p.y * 0.3, look.seed);
    Vec q = NearestHole(p);
    double dist = Length(q);
    const double radius = 1.45;
    Vec dir = dist > 0 ? q * (1.0 / dist) : Vec{};
    // The rim catches the light on the side facing it and shades the other side.
    double rim = 1.0 - SmoothStep(0.0, 0.9, dist - radius);
    v -= rim * 0.11 * Dot(dir, kLight);
    Rgb plate = Grey(v) * Rgb{0.97, 0.99, 1.04};
    // Inside, the lower wall faces the light and shows a little; the rest is dark.
    double wall = Clamp01(0.5 + 0.5 * q.y / radius);
    Rgb hole = Grey(0.035 + 0.07 * wall * wall);
    return Mix(plate, hole, Coverage(dist - radius, 0.35));
}

}  // namespace

Rgb PlateColor(const Look& look, Vec p) {
    return look.finish == Finish::BrushedLight ? BrushedPlate(look, p) : PerforatedPlate(look, p);
}

Rgb FrameColor(const Look& look, Vec p) {
    double t = (p.y - 125.0) / 190.0;
    if (look.finish == Finish::BrushedLight) {
        // Finer and brighter brushing than the plate, so that the frame reads as its own part.
        double v = 0.05 - 0.09 * t + 0.8 * Brushing(Vec{p.x, p.y * 1.6}, look.seed + 7);
        return Lift(look.frame, v);
    }
    // Smooth dark satin with a faint sheen from above.
    double v = 0.05 * (1.0 - t) - 0.03 + 0.004 * ValueNoise(p.x * 0.5, p.y * 0.5, look.seed + 7);
    return Lift(look.frame, v);
}

Rgb SpunColor(Rgb base, Vec p, Vec centre, double sheen, std::uint32_t seed) {
    Vec d = p - centre;
    double r = Length(d);
    if (r <= 0) return base;
    Vec u = d * (1.0 / r);
    // cos 2(a - b) for the lobes' direction b, from the unit vector without an angle.
    double across = (u.x * u.x - u.y * u.y) * 0.6 + (2.0 * u.x * u.y) * 0.8;
    double lobe = std::pow(0.5 + 0.5 * across, 3.0);
    double grain = 0.6 * ValueNoise(r * 2.2, 0.5, seed) + 0.4 * ValueNoise(r * 5.3, 3.5, seed + 1);
    grain *= 0.6 + 0.4 * ValueNoise(u.x * 2.5 + 5.0, u.y * 2.5 + 5.0, seed + 2);
    return Lift(base, sheen * (lobe - 0.35) + 0.025 * grain);
}

}  // namespace gyrola::skin_art
