#include "sound/mixer.h"

#include <algorithm>

#include "sound/stream.h"

namespace gyrola::device::sound {

Mixer::Mixer() : kernels_(SelectKernels()) {}

std::size_t Mixer::Mix(std::span<const Voice> voices, std::span<std::int16_t> out) {
    std::size_t frames = out.size() / 2;
    for (const Voice& voice : voices) frames = std::min(frames, voice.stream->Prepare(frames));
    if (mix_.size() < 2 * frames) mix_.resize(2 * frames);
    if (voices.empty()) std::fill_n(mix_.begin(), 2 * frames, 0.0f);
    // A voice alone is scaled on the way to 16-bit, which spares a pass over the mix; the
    // product is the same, as scaling by 1 is exact.
    const bool alone = voices.size() == 1;
    bool first = true;
    for (const Voice& voice : voices) {
        voice.stream->MixInto(mix_.data(), frames, alone ? 1.0f : voice.gain, first);
        first = false;
    }
    kernels_.toPcm(mix_.data(), alone ? voices.front().gain : 1.0f, out.data(), 2 * frames);
    return frames;
}

}  // namespace gyrola::device::sound
