// One format's decoder on a file holding any bytes: open it, decode it to its end, seek to a
// few frames and decode on from each, then close it. A decoder must end: one that decodes on
// for more than an hour of sound fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "fuzz_device.h"
#include "sound/decoder.h"

namespace gyrola::fuzz {

template <typename Open>
int FuzzDecoder(const std::uint8_t* data, std::size_t size, Open open) {
    using namespace gyrola::device::sound;
    WriteInputFile(data, size);
    FMOD_ERRORS error = FMOD_ERR_NONE;
    auto source = FileSource::Open(Device().storage() / "input.mp3", 0, 0, error);
    if (!source) return 0;
    std::unique_ptr<Decoder> decoder = open(std::move(*source), error);
    if (!decoder) return 0;
    if (decoder->rate() <= 0 || decoder->length() < 0) {
        std::fprintf(stderr, "an open decoder has no rate or a negative length\n");
        std::abort();
    }
    const std::int64_t most = std::int64_t{3600} * decoder->rate();
    const auto decodeOn = [&] {
        std::int64_t frames = 0;
        for (auto block = decoder->Decode(); !block.empty(); block = decoder->Decode()) {
            if (block.size() % 2 != 0) {
                std::fprintf(stderr, "a block of an odd number of samples\n");
                std::abort();
            }
            frames += static_cast<std::int64_t>(block.size() / 2);
            if (frames > most) {
                std::fprintf(stderr, "a decoder decodes on for more than an hour\n");
                std::abort();
            }
        }
        return frames;
    };
    decodeOn();
    const std::int64_t length = decoder->length();
    for (const std::int64_t frame : {length / 2, std::int64_t{0}, length - 1, length + 10}) {
        if (!decoder->Seek(frame)) break;
        decodeOn();
    }
    return 0;
}

}  // namespace gyrola::fuzz
