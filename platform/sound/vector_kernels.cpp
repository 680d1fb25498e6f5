/*
 * Gives the always-inlined loop bodies ordinary functions, whose addresses SelectKernels can hand
 * out in its table.
 */
#include "sound/vector_kernels_loops.h"

namespace gyrola::device::sound {

void ToPcm(const float* in, std::int16_t* out, std::size_t n) {
    ToPcmBody(in, out, n);
}

void ToPcmDithered(const float* in, float scale, std::uint64_t first, std::int16_t* out,
                   std::size_t n) {
    ToPcmDitheredBody(in, scale, first, out, n);
}

}  // namespace gyrola::device::sound
