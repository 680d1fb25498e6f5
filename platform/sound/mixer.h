// Mixes the voices that sound in a stretch of the output timeline, in floating point, into the
// 16-bit stereo output: dithered, except where one voice plays as decoded at unity gain, which
// comes out bit for bit as the decoder's own 16-bit output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/vector_kernels.h"

namespace gyrola::device::sound {

class Voice;

class Mixer {
  public:
    Mixer();

    /// Mixes the output frames [first, first + out.size() / 2) of `voices` into `out`;
    /// silence where none sounds.
    void Mix(std::span<Voice* const> voices, std::int64_t first, std::span<std::int16_t> out);

  private:
    void MixPiece(std::span<Voice* const> voices, std::int64_t first, std::span<std::int16_t> out);

    VectorKernels kernels_;
    std::vector<std::int64_t> cuts_;  // where the pieces of a stretch begin and end
    std::vector<float> mix_;
    std::vector<const Voice*> sounding_;
};

}  // namespace gyrola::device::sound
