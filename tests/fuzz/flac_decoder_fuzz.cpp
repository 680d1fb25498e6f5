// The FLAC decoder on a file holding any bytes, native or in Ogg as its first bytes say.
#include <cstring>

#include "decoder_fuzz.h"
#include "sound/format_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool inOgg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    return gyrola::fuzz::FuzzDecoder(
        data, size, [inOgg](gyrola::device::sound::FileSource source, FMOD_ERRORS& error) {
            return gyrola::device::sound::OpenFlac(std::move(source), inOgg, error);
        });
}
