#include "sound/vector_kernels.h"

namespace gyrola::device::sound {

namespace {

// Output frame i is centred on input frame 2i: the centre tap takes the even frames, every
// other tap the odd ones. Both split into contiguous runs of whole frames, sample f of the
// output is a plain convolution over sample f of the runs, so that the stores are contiguous
// and consecutive samples of both channels fill the vector lanes. Each sample's sum is formed
// in the same order as with one channel at a time.
[[gnu::always_inline]] inline void HalveBody(const float* __restrict x, std::size_t m,
                                             const float* __restrict taps, float* __restrict out) {
    constexpr std::size_t kReach = 2 * kHalfBandPairs - 1;  // odd frames before the first centre
    float even[2 * kHalfBandBlock];
    float odd[2 * (kHalfBandBlock + kReach)];
    const float* first = x - 2 * kReach;
    for (std::size_t i = 0; i < m; ++i) {
        even[2 * i] = x[4 * i];
        even[2 * i + 1] = x[4 * i + 1];
    }
    for (std::size_t j = 0; j < m + kReach; ++j) {
        odd[2 * j] = first[4 * j];
        odd[2 * j + 1] = first[4 * j + 1];
    }
    for (std::size_t f = 0; f < 2 * m; ++f) {
        float sum = taps[0] * even[f];
        for (std::size_t k = 0; k < kHalfBandPairs; ++k) {
            sum += taps[k + 1] *
                   (odd[f + 2 * (kHalfBandPairs - 1 - k)] + odd[f + 2 * (kHalfBandPairs + k)]);
        }
        out[f] = sum;
    }
}

// Rounded by truncating a value made positive; the pointers never overlap. Written so that
// the loop vectorises.
[[gnu::always_inline]] inline void ToPcmBody(const float* __restrict in, float gain,
                                             std::int16_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        float v = in[i] * gain * 32768.0f + 32768.5f;
        v = v < 0.5f ? 0.5f : v;
        v = v > 65535.5f ? 65535.5f : v;
        out[i] = static_cast<std::int16_t>(static_cast<int>(v) - 32768);
    }
}

void Halve(const float* x, std::size_t m, const float* taps, float* out) {
    HalveBody(x, m, taps, out);
}

// GCC's predictive commoning spills the filter taps in the AVX2 copy; clang has no such pass
// to turn off.
#if defined(__clang__)
#define GYROLA_HALVE_AVX2_ATTRIBUTES [[gnu::target("avx2")]]
#else
#define GYROLA_HALVE_AVX2_ATTRIBUTES \
    [[gnu::target("avx2"), gnu::optimize("no-predictive-commoning")]]
#endif

GYROLA_HALVE_AVX2_ATTRIBUTES void HalveAvx2(const float* x, std::size_t m, const float* taps,
                                            float* out) {
    HalveBody(x, m, taps, out);
}

void ToPcm(const float* in, float gain, std::int16_t* out, std::size_t n) {
    ToPcmBody(in, gain, out, n);
}

[[gnu::target("avx2")]] void ToPcmAvx2(const float* in, float gain, std::int16_t* out,
                                       std::size_t n) {
    ToPcmBody(in, gain, out, n);
}

}  // namespace

VectorKernels SelectKernels() {
    if (__builtin_cpu_supports("avx2")) return {HalveAvx2, ToPcmAvx2};
    return {Halve, ToPcm};
}

}  // namespace gyrola::device::sound
