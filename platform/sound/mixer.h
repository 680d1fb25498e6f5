// Mixes the streams playing on the channels into the 16-bit stereo output, in blocks that end
// where a stream ends, so that its end callback runs at that point of the sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/vector_kernels.h"

namespace gyrola::device::sound {

class Stream;

struct Voice {
    Stream* stream;  // playing on a channel, its end not yet reached
    float gain;      // linear amplitude, the channel's volume / 255
};

class Mixer {
  public:
    Mixer();

    /// Mixes at most out.size() / 2 frames of `voices` into `out` (silence when there are
    /// none). Stops early at the first frame where a voice has no more to give. Returns the
    /// frames written.
    std::size_t Mix(std::span<const Voice> voices, std::span<std::int16_t> out);

  private:
    VectorKernels kernels_;
    std::vector<float> mix_;
};

}  // namespace gyrola::device::sound
