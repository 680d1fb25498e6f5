// The conversion loops written plainly, for every processor: the compiler vectorises them for
// whatever vectors the build's target has. The processors' own kernels reuse them for the
// samples their vectors leave over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace gyrola::device::sound {

// Adding and taking away 1.5 * 2^23 rounds a float of magnitude below 2^22 to an integer in
// the processor's rounding mode, to nearest with ties to even, in a loop that vectorises.
inline constexpr float kRound = 12582912.0f;

// Far beyond full scale, where everything clips: the float is held within it before it becomes
// an integer, so that any value a hostile stream may decode to converts as defined. What is no
// number at all is silence.
inline constexpr float kFarBeyond = 65536.0f;

// Clipped to 16 bits as an integer. The holding and the clip are minimum and maximum, which
// vectorise where a branch would not.
[[gnu::always_inline]] inline std::int16_t Quantise(float v) {
    const float held = v == v ? std::min(std::max(v, -kFarBeyond), kFarBeyond) : 0.0f;
    const int rounded = static_cast<int>((held + kRound) - kRound);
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

/// The plain loops, compiled for the build's baseline processor.
void ToPcm(const float* in, std::int16_t* out, std::size_t n);
void ToPcmDithered(const float* in, float scale, std::uint64_t first, std::int16_t* out,
                   std::size_t n);

}  // namespace gyrola::device::sound
