// RIFF/WAVE files of 16-bit PCM, for handing audio to the encoder and reading test output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace gyrola::fixtures {

struct Pcm {
    int rate = 44100;
    int channels = 2;
    std::vector<std::int16_t> samples;  // interleaved

    std::int64_t frames() const {
        return channels ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
};

/// Writes `pcm` as a WAV file; throws std::runtime_error when the file cannot be written.
void WriteWav(const std::filesystem::path& path, const Pcm& pcm);
/// Reads a 16-bit PCM WAV file; throws std::runtime_error when it is not one.
Pcm ReadWav(const std::filesystem::path& path);

}  // namespace gyrola::fixtures
