#include "sound/mixer.h"

#include <algorithm>
#include <cmath>

#include "sound/stream.h"

namespace gyrola::device::sound {

std::size_t Mixer::Mix(std::span<const Voice> voices, std::span<std::int16_t> out) {
    std::size_t frames = out.size() / 2;
    for (const Voice& voice : voices) frames = std::min(frames, voice.stream->Prepare(frames));
    mix_.assign(2 * frames, 0.0f);
    for (const Voice& voice : voices) voice.stream->MixInto(mix_.data(), frames, voice.gain);
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        const float v = std::clamp(mix_[i] * 32768.0f, -32768.0f, 32767.0f);
        out[i] = static_cast<std::int16_t>(std::lrint(v));
    }
    return frames;
}

}  // namespace gyrola::device::sound
