// Reads WAV files back in tests: the header fields and the samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace gyrola::test {

struct Wav {
    std::uint32_t riffSize;  // the RIFF chunk size as stored
    int format;              // 1 = PCM
    int channels;
    int rate;
    int byteRate;
    int blockAlign;
    int bits;
    std::uint32_t dataSize;  // the data chunk size as stored
    std::vector<std::int16_t> samples;
};

/// The canonical 44-byte header layout and what follows it; nothing when the file cannot be
/// read or is shorter than a header.
std::optional<Wav> ReadWav(const std::filesystem::path& file);

}  // namespace gyrola::test
