// Deterministic value noise: the grain of brushed and spun metal, the same on every run.
#pragma once

#include <cstdint>

namespace gyrola::skin_art {

/// A well-mixed 32-bit hash of a lattice point and a seed.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed);

/// Smooth noise in -1..1 with one random value per integer lattice point.
double ValueNoise(double x, double y, std::uint32_t seed);

}  // namespace gyrola::skin_art
