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
    bool first = true;
    for (const Voice& voice : voices) {
        voice.stream->MixInto(mix_.data(), frames, voice.gain, first);
        first = false;
    }
    kernels_.toPcm(mix_.data(), out.data(), 2 * frames);
    return frames;
}

}  // namespace gyrola::device::sound
