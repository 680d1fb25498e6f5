/*
 * Measures how far a point lies from circles, rounded boxes, segments and polygons, and turns such
 * a distance into a soft-edged share of cover.
 */
#include "geometry.h"

#include <algorithm>

namespace gyrola::skin_art {

double CircleDistance(Vec p, Vec c, double r) {
    return Length(p - c) - r;
}

double BoxDistance(Vec p, Vec c, Vec half, double round) {
    // Folding p into one quadrant leaves a single corner to measure; q is the offset from that
    // corner's rounding centre.
    Vec q{std::abs(p.x - c.x) - half.x + round, std::abs(p.y - c.y) - half.y + round};
    Vec outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0) - round;
}

double SegmentDistance(Vec p, Vec a, Vec b) {
    Vec pa = p - a;
    Vec ba = b - a;
    double t = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
    return Length(pa - ba * t);
}

double PolygonDistance(Vec p, std::span<const Vec> v) {
    // Squares are compared in the loop, so one root at the end is enough.
    double best = Dot(p - v[0], p - v[0]);
    double sign = 1.0;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec e = v[j] - v[i];
        Vec w = p - v[i];
        Vec b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0, 1.0);
        best = std::min(best, Dot(b, b));
        // Crossing count along the horizontal through p decides inside from outside.
        bool above = p.y >= v[i].y;
        bool below = p.y < v[j].y;
        bool left = e.x * w.y > e.y * w.x;
        if ((above && below && left) || (!above && !below && !left)) sign = -sign;
    }
    return sign * std::sqrt(best);
}

double Coverage(double d, double soft) {
    // With soft 0.35, d = 0 gives 0.5; the share reaches 1 at -0.175 and 0 at 0.175.
    return std::clamp(0.5 - d / soft, 0.0, 1.0);
}

}  // namespace gyrola::skin_art
