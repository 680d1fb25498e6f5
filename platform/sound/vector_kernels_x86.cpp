// x86: the plain loops built for the baseline processor and again for one with 256-bit vectors
// (AVX2; the dithered one written out in its instructions, which round and clip in one step
// each), chosen once when the library starts by what the processor has.
#include <immintrin.h>

#include "sound/vector_kernels.h"
#include "sound/vector_kernels_loops.h"

namespace gyrola::device::sound {

namespace {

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
    const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(in), scale), dither);
    // Held within far beyond full scale, and no number at all taken for silence, as Quantise.
    const __m256 held =
        _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-kFarBeyond)), _mm256_set1_ps(kFarBeyond));
    return _mm256_cvtps_epi32(_mm256_and_ps(held, _mm256_cmp_ps(v, v, _CMP_ORD_Q)));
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
