/*
 * Produces repeatable noise by hashing lattice points and blending the four values around a
 * position; no state is kept, so equal arguments give equal results.
 */
#include "noise.h"

#include <cmath>

namespace gyrola::skin_art {

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

namespace {

double Lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // The divisor is half of 2^32 - 1: hash 0 gives -1 and 0xFFFFFFFF gives 1.
    return Hash(x, y, seed) / 2147483647.5 - 1.0;
}

double Fade(double t) {
    // The slope is zero at 0 and 1, so neighbouring cells join without a crease.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

}  // namespace

double ValueNoise(double x, double y, std::uint32_t seed) {
    // Rounding down keeps the fraction in 0..1 for negative positions too: -0.3 lies in cell -1 at
    // 0.7.
    double fx = std::floor(x);
    double fy = std::floor(y);
    auto ix = static_cast<std::int32_t>(fx);
    auto iy = static_cast<std::int32_t>(fy);
    double tx = Fade(x - fx);
    double ty = Fade(y - fy);
    double top = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * tx;
    double bottom = Lattice(ix, iy + 1, seed) +
                    (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

}  // namespace gyrola::skin_art
