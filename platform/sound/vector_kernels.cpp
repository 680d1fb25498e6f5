#include "sound/vector_kernels.h"

namespace gyrola::device::sound {

namespace {

// Output i is centred on input 2i: the centre tap takes the even frames, every other tap the
// odd ones. Split into contiguous even and odd runs, the sum for each output stays in a
// register while the (fully unrolled) taps run, and consecutive outputs fill the vector lanes.
[[gnu::always_inline]] inline void HalveBody(const float* __restrict x, std::size_t channel,
                                             std::size_t m, const float* __restrict taps,
                                             float* __restrict out) {
    float even[kHalfBandBlock];
    float odd[kHalfBandBlock + 2 * kHalfBandPairs];
    const float* first = x - 2 * (2 * kHalfBandPairs - 1) + channel;
    for (std::size_t i = 0; i < m; ++i) even[i] = x[4 * i + channel];
    for (std::size_t j = 0; j < m + 2 * kHalfBandPairs - 1; ++j) odd[j] = first[4 * j];
    for (std::size_t i = 0; i < m; ++i) {
        float sum = taps[0] * even[i];
        for (std::size_t k = 0; k < kHalfBandPairs; ++k) {
            sum += taps[k + 1] * (odd[i + kHalfBandPairs - 1 - k] + odd[i + kHalfBandPairs + k]);
        }
        out[2 * i + channel] = sum;
    }
}

// Rounded by truncating a value made positive; the pointers never overlap. Written so that
// the loop vectorises.
[[gnu::always_inline]] inline void ToPcmBody(const float* __restrict in,
                                             std::int16_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        float v = in[i] * 32768.0f + 32768.5f;
        v = v < 0.5f ? 0.5f : v;
        v = v > 65535.5f ? 65535.5f : v;
        out[i] = static_cast<std::int16_t>(static_cast<int>(v) - 32768);
    }
}

void Halve(const float* x, std::size_t channel, std::size_t m, const float* taps, float* out) {
    HalveBody(x, channel, m, taps, out);
}

[[gnu::target("avx2")]] void HalveAvx2(const float* x, std::size_t channel, std::size_t m,
                                       const float* taps, float* out) {
    HalveBody(x, channel, m, taps, out);
}

void ToPcm(const float* in, std::int16_t* out, std::size_t n) {
    ToPcmBody(in, out, n);
}

[[gnu::target("avx2")]] void ToPcmAvx2(const float* in, std::int16_t* out, std::size_t n) {
    ToPcmBody(in, out, n);
}

}  // namespace

VectorKernels SelectKernels() {
    if (__builtin_cpu_supports("avx2")) return {HalveAvx2, ToPcmAvx2};
    return {Halve, ToPcm};
}

}  // namespace gyrola::device::sound
