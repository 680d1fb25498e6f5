// The Ogg Vorbis decoder on a file holding any bytes.
#include "decoder_fuzz.h"
#include "sound/format_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gyrola::device::sound;
    return gyrola::fuzz::FuzzDecoder(data, size, [](FileSource source, FMOD_ERRORS& error) {
        return OpenVorbis(std::move(source), error);
    });
}
