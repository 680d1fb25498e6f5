#include "sound/mixer.h"

#include <algorithm>

#include "sound/stream.h"

namespace gyrola::device::sound {

namespace {

// Float samples to 16-bit, clipped and rounded to nearest (by truncating a value made
// positive). The pointers never overlap; saying so lets the loop vectorise, with wider
// vectors where the processor has them.
__attribute__((target_clones("avx2", "default"))) void ToPcm(const float* __restrict in,
                                                             std::int16_t* __restrict out,
                                                             std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        float v = in[i] * 32768.0f + 32768.5f;
        v = v < 0.5f ? 0.5f : v;
        v = v > 65535.5f ? 65535.5f : v;
        out[i] = static_cast<std::int16_t>(static_cast<int>(v) - 32768);
    }
}

}  // namespace

std::size_t Mixer::Mix(std::span<const Voice> voices, std::span<std::int16_t> out) {
    std::size_t frames = out.size() / 2;
    for (const Voice& voice : voices) frames = std::min(frames, voice.stream->Prepare(frames));
    if (mix_.size() < 2 * frames) mix_.resize(2 * frames);
    if (voices.empty()) std::fill_n(mix_.begin(), 2 * frames, 0.0f);
    bool first = true;
    for (const Voice& voice : voices) {
        voice.stream->MixInto(mix_.data(), frames, voice.gain, first);
        first = false;
    }
    ToPcm(mix_.data(), out.data(), 2 * frames);
    return frames;
}

}  // namespace gyrola::device::sound
