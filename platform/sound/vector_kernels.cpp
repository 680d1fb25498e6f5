#include "sound/vector_kernels.h"

#include <immintrin.h>

#include <algorithm>

namespace gyrola::device::sound {

namespace {

// Adding and taking away 1.5 * 2^23 rounds a float of magnitude below 2^22 to an integer in
// the processor's rounding mode, to nearest with ties to even, in a loop that vectorises.
constexpr float kRound = 12582912.0f;

// Clipped as an integer, which vectorises where a clip of the float would branch. A mix of
// all the channels at full gain stays far inside the int's range; beyond 2^22, where the
// rounding is no longer exact, everything clips anyway.
[[gnu::always_inline]] inline std::int16_t Quantise(float v) {
    const int rounded = static_cast<int>((v + kRound) - kRound);
    return static_cast<std::int16_t>(std::clamp(rounded, -32768, 32767));
}

// A 32-bit integer hash with good avalanche (two multiply-xorshift rounds).
[[gnu::always_inline]] inline std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

[[gnu::always_inline]] inline void ToPcmBody(const float* __restrict in,
                                             std::int16_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Quantise(in[i] * 32768.0f);
}

// Each half of the hash is one uniform value in [0, 1) of a step; their sum less one is
// triangular in (-1, 1).
// The place is counted in 32 bits beside the index, which keeps the vector loop free of
// 64-bit lanes.
[[gnu::always_inline]] inline void ToPcmDitheredBody(const float* __restrict in, float scale,
                                                     std::uint64_t first,
                                                     std::int16_t* __restrict out, std::size_t n) {
    auto place = static_cast<std::uint32_t>(first);
    for (std::size_t i = 0; i < n; ++i, ++place) {
        const std::uint32_t h = Hash(place);
        const float dither =
            static_cast<float>(static_cast<int>(h & 0xFFFFu) + static_cast<int>(h >> 16)) *
                (1.0f / 65536.0f) -
            1.0f;
        out[i] = Quantise(in[i] * scale + dither);
    }
}

void ToPcm(const float* in, std::int16_t* out, std::size_t n) {
    ToPcmBody(in, out, n);
}

void ToPcmDithered(const float* in, float scale, std::uint64_t first, std::int16_t* out,
                   std::size_t n) {
    ToPcmDitheredBody(in, scale, first, out, n);
}

[[gnu::target("avx2")]] void ToPcmAvx2(const float* in, std::int16_t* out, std::size_t n) {
    ToPcmBody(in, out, n);
}

// Eight dithered samples as 32-bit integers that clip to what Quantise gives each: the
// processor's rounding converts, to nearest with ties to even, and the pack to 16 bits that
// follows saturates, which is the clip.
[[gnu::target("avx2")]] inline __m256i DitheredAvx2(const float* in, __m256 scale, __m256i place) {
    __m256i h = _mm256_xor_si256(place, _mm256_srli_epi32(place, 16));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32(0x7feb352d));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32(static_cast<int>(0x846ca68bu)));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
    const __m256i sum =
        _mm256_add_epi32(_mm256_and_si256(h, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(h, 16));
    const __m256 dither =
        _mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), _mm256_set1_ps(1.0f / 65536.0f)),
                      _mm256_set1_ps(1.0f));
    return _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(in), scale), dither));
}

[[gnu::target("avx2")]] void ToPcmDitheredAvx2(const float* in, float scale, std::uint64_t first,
                                               std::int16_t* out, std::size_t n) {
    const __m256 scales = _mm256_set1_ps(scale);
    const __m256i eight = _mm256_set1_epi32(8);
    __m256i place = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)),
                                     _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i low = DitheredAvx2(in + i, scales, place);
        place = _mm256_add_epi32(place, eight);
        const __m256i high = DitheredAvx2(in + i + 8, scales, place);
        place = _mm256_add_epi32(place, eight);
        // The pack interleaves the halves of each by 128-bit lane; the permute puts them back.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    ToPcmDitheredBody(in + i, scale, first + i, out + i, n - i);
}

}  // namespace

VectorKernels SelectKernels() {
    if (__builtin_cpu_supports("avx2")) return {ToPcmAvx2, ToPcmDitheredAvx2};
    return {ToPcm, ToPcmDithered};
}

}  // namespace gyrola::device::sound
