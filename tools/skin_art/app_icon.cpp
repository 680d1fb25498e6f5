#include "app_icon.h"

#include <cmath>

#include "look.h"
#include "materials.h"

namespace gyrola::skin_art {

namespace {

constexpr Vec kCentre{16.0, 16.0};

double TileDistance(Vec p) {
    return BoxDistance(p, kCentre, {16.0, 16.0}, 2.5);
}

// A dark frame with a bevel, as on the Plastic face.
Rgb Tile(Vec p, double soft) {
    const Look& look = PlasticLook();
    double edge = TileDistance(p);
    Rgb c = Lift(look.frame, 0.10 * (1.0 - p.y / 32.0));
    double bevel = 1.0 - SmoothStep(0.0, 2.0, -edge);
    c = Lift(c, 0.25 * bevel * Dot(Gradient(TileDistance, p), kLight));
    c = Mix(c, Grey(0.02), Coverage(-(edge + 1.0), soft));
    // Light dots where the corner buttons sit.
    for (Vec dot : {Vec{5.0, 5.0}, Vec{27.0, 5.0}, Vec{5.0, 27.0}, Vec{27.0, 27.0}}) {
        c = Mix(c, look.symbol, Coverage(Length(p - dot) - 1.2, soft));
    }
    return c;
}

// The wheel in the light metal of the Classic face, with its cyan centre and the thumb.
Rgb Wheel(Vec p, Rgb under, double soft) {
    const Look& look = ClassicLook();
    Vec d = p - kCentre;
    double r = Length(d);
    Rgb c = Mix(under, Grey(0.05), Coverage(r - 14.3, soft));
    Rgb track = SpunColor(look.track, p, kCentre, look.sheen * 1.4, look.seed + 30);
    c = Mix(c, track, Coverage(r - 13.4, soft));
    c = Mix(c, Grey(0.35), Coverage(r - 6.6, soft));
    c = Mix(c, SpunColor(Lift(look.collar, 0.05), p, kCentre, look.sheen, look.seed),
            Coverage(r - 6.0, soft));
    Rgb button = look.accent * (0.8 + 0.45 * Dot(d * (1.0 / 4.8), kLight));
    Vec spot = d - Vec{-1.5, -2.0};
    button = Mix(button, Grey(1.0), 0.6 * std::exp(-Dot(spot, spot) / 2.0));
    c = Mix(c, Grey(0.2), Coverage(r - 5.3, soft));
    c = Mix(c, button, Coverage(r - 4.8, soft));

    Vec thumb = p - Vec{kCentre.x + 9.6, kCentre.y};
    double t = Length(thumb);
    Rgb disc = Lift(look.thumb, 0.08 + 0.15 * Dot(thumb * (-1.0 / 3.4), kLight));
    c = Mix(c, Grey(0.25), Coverage(t - 3.6, soft));
    return Mix(c, disc, Coverage(t - 2.9, soft));
}

}  // namespace

Sample AppIconSample(Vec p, double pixel) {
    const double soft = 0.5 * pixel;
    // The tile is opaque right up to the picture's edge, and only its corners are clear.
    return {Wheel(p, Tile(p, soft), soft), Coverage(TileDistance(p) - 0.5 * soft, soft)};
}

}  // namespace gyrola::skin_art
