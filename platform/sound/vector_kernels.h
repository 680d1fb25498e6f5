// The library's two hot loops, each built twice: for the baseline processor and for one with
// 256-bit vectors (AVX2), chosen once when the library starts by what the processor has.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gyrola::device::sound {

/// Non-zero coefficient pairs of the half-band filter that halves a rate.
constexpr std::size_t kHalfBandPairs = 8;
/// Outputs that one call of the half-band kernel makes at most.
constexpr std::size_t kHalfBandBlock = 256;

struct VectorKernels {
    /// The half-band filter over `m` (at most kHalfBandBlock) output frames of interleaved
    /// stereo `x`, centred on its frames 0, 2, 4, ...; `taps` holds the centre coefficient and
    /// then the pairs'. Writes 2 m samples to `out`.
    void (*halve)(const float* x, std::size_t m, const float* taps, float* out);
    /// Float samples times `gain` to 16-bit, clipped and rounded to nearest.
    void (*toPcm)(const float* in, float gain, std::int16_t* out, std::size_t n);
};

/// The kernels for the processor the library runs on.
VectorKernels SelectKernels();

}  // namespace gyrola::device::sound
