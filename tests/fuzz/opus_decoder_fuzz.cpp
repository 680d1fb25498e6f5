// The Opus decoder on a file holding any bytes (see decoder_fuzz.h).
#include "decoder_fuzz.h"
#include "sound/format_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return gyrola::fuzz::FuzzDecoder(
        data, size, [](gyrola::device::sound::FileSource source, FMOD_ERRORS& error) {
            return gyrola::device::sound::OpenOpus(std::move(source), error);
        });
}
