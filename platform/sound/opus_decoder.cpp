#include "sound/format_decoders.h"

namespace gyrola::device::sound {

std::unique_ptr<Decoder> OpenOpus(FileSource, FMOD_ERRORS& error) {
    error = FMOD_ERR_FILE_FORMAT;
    return nullptr;
}

}  // namespace gyrola::device::sound
