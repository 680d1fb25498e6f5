// Plane geometry for the renderer: points and signed distances to the shapes the art is
// made of (negative inside, positive outside, in pixels).
#pragma once

#include <cmath>
#include <span>

namespace gyrola::skin_art {

struct Vec {
    double x = 0;
    double y = 0;
};

inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, double k) {
    return {a.x * k, a.y * k};
}
inline double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
inline double Length(Vec a) {
    return std::sqrt(Dot(a, a));
}

/// Signed distance to the circle of radius `r` about `c`.
double CircleDistance(Vec p, Vec c, double r);

/// Signed distance to the box about `c` with half sizes `half`, its corners rounded by `round`.
double BoxDistance(Vec p, Vec c, Vec half, double round = 0.0);

/// Distance to the segment from `a` to `b`.
double SegmentDistance(Vec p, Vec a, Vec b);

/// Signed distance to the simple polygon with the given corners.
double PolygonDistance(Vec p, std::span<const Vec> corners);

/// How much of a sample lies inside a shape at signed distance `d`, with edges softened
/// over `soft` pixels.
double Coverage(double d, double soft);

/// The unit vector of the steepest increase of `distance` at `p` (the outward normal of
/// the shape it measures), found by central differences.
template <class F>
Vec Gradient(const F& distance, Vec p) {
    const double h = 0.25;
    Vec g{distance(Vec{p.x + h, p.y}) - distance(Vec{p.x - h, p.y}),
          distance(Vec{p.x, p.y + h}) - distance(Vec{p.x, p.y - h})};
    double len = Length(g);
    return len > 0 ? g * (1.0 / len) : Vec{};
}

}  // namespace gyrola::skin_art
