// The library's hot loop, the conversion of the float mix to 16-bit output. Every processor
// has the plain loops (vector_kernels_loops.h); the build picks one file per architecture
// that may add its own kernels: vector_kernels_x86.cpp adds AVX2, chosen when the library
// starts by what the processor has, and vector_kernels_plain.cpp serves every other
// architecture with the plain loops. All give the same samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gyrola::device::sound {

struct VectorKernels {
    /// Float samples (full scale 1) to 16-bit, clipped, rounded to nearest with ties to even
    /// as the decoder rounds its own 16-bit output: a decoded frame comes out bit for bit.
    void (*toPcm)(const float* in, std::int16_t* out, std::size_t n);
    /// Float samples times `scale` (32768 for full scale 1, times a gain) to 16-bit, clipped,
    /// with triangular dither of one step either way, from two uniform values that a hash of
    /// each sample's place on the timeline (`first` + i) gives: the same sound always comes
    /// out the same. Scaling by a power of two is exact, so a gain folded into `scale` gives
    /// the same output as the gain applied first.
    void (*toPcmDithered)(const float* in, float scale, std::uint64_t first, std::int16_t* out,
                          std::size_t n);
};

/// The kernels for the processor the library runs on.
VectorKernels SelectKernels();

}  // namespace gyrola::device::sound
