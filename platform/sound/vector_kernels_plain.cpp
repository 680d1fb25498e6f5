// Processors without kernels of their own (ARM among them) run the plain loops, which the
// compiler vectorises for the target's baseline vectors (NEON on arm64).
#include "sound/vector_kernels.h"
#include "sound/vector_kernels_loops.h"

namespace gyrola::device::sound {

VectorKernels SelectKernels() {
    return {ToPcm, ToPcmDithered};
}

}  // namespace gyrola::device::sound
