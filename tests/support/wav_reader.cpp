/*
 * Parses a WAV file by fixed offsets: it checks the markers, decodes the header fields with Get
 * and takes the rest as 16-bit samples.
 */
#include "support/wav_reader.h"

#include <cstring>

#include "support/read_file.h"

namespace gyrola::test {

namespace {

std::uint32_t Get(const std::vector<unsigned char>& b, size_t at, int bytes) {
    std::uint32_t v = 0;
    // Starts at the highest byte: 44 AC 00 00 gives 0xAC44, or 44100.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

}  // namespace

std::optional<Wav> ReadWav(const std::filesystem::path& file) {
    const std::string bytes = ReadFile(file);
    const std::vector<unsigned char> b(bytes.begin(), bytes.end());
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(&b[8], "WAVEfmt ", 8) != 0 || std::memcmp(&b[36], "data", 4) != 0) {
        return std::nullopt;
    }
    Wav wav{Get(b, 4, 4),       int(Get(b, 20, 2)), int(Get(b, 22, 2)),
            int(Get(b, 24, 4)), int(Get(b, 28, 4)), int(Get(b, 32, 2)),
            int(Get(b, 34, 2)), Get(b, 40, 4),      {}};
    // Runs to the end of the file, whatever dataSize says; an odd last byte is dropped.
    for (size_t at = 44; at + 1 < b.size(); at += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(Get(b, at, 2)));
    }
    return wav;
}

}  // namespace gyrola::test
