#include "thumb.h"

#include <cmath>

#include "materials.h"

namespace gyrola::skin_art {

namespace {

constexpr double kRadius = 20.5;
constexpr double kRimInner = 16.5;
constexpr double kDimple = 12.5;

}  // namespace

Sample ThumbSample(const Look& look, Vec q) {
    double r = Length(q);
    double opaque = Coverage(r - kRadius, 0.5);
    // Edge pixels blend into the track that the thumb runs on.
    if (opaque <= 0) return {look.track, 0.0};
    Vec radial = r > 0 ? q * (1.0 / r) : Vec{};
    Rgb c = SpunColor(look.thumb, q, {0, 0}, look.sheen * 1.2, look.seed + 50);
    // A rounded rim: its inner half faces the centre, its outer half faces out.
    double u =
        std::clamp((r - (kRimInner + kRadius) / 2.0) / ((kRadius - kRimInner) / 2.0), -1.0, 1.0);
    double rim = r > kRimInner ? Dot(radial * u, kLight) : 0.0;
    // The dimple dips towards the centre: dark on its upper side, lit on its lower side.
    double dip = r < kDimple ? Dot(radial * (-r / kDimple), kLight) *
                                   (1.0 - SmoothStep(kDimple - 1.5, kDimple, r))
                             : 0.0;
    c = Lift(c, 1.5 * look.bevel * rim + 1.2 * look.bevel * dip);
    // A shadowed groove marks the dimple's edge, and a dark line the disc's edge.
    c = c * (1.0 - 0.18 * Coverage(std::abs(r - kDimple) - 0.5, 0.5));
    c = Mix(c, look.gap, 0.7 * SmoothStep(kRadius - 1.0, kRadius, r));
    return {Mix(look.track, c, opaque), opaque};
}

}  // namespace gyrola::skin_art
