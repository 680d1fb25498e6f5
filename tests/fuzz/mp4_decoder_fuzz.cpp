// The MP4 decoder (FFmpeg's MP4 demuxer, AAC and ALAC decoders) on a file holding any bytes.
#include "decoder_fuzz.h"
#include "sound/format_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return gyrola::fuzz::FuzzDecoder(
        data, size, [](gyrola::device::sound::FileSource source, FMOD_ERRORS& error) {
            return gyrola::device::sound::OpenMp4(std::move(source), error);
        });
}
