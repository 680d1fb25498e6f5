/*
 * Converts between a Pcm and a RIFF/WAVE file. Writing builds a 44-byte header in memory, field by
 * field, and puts the samples after it in one block. Reading loads the whole file first and walks
 * its chunks, so a file with extra chunks before the audio is accepted too.
 */
#include "tools/audio/wav.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace gyrola::fixtures {

namespace {

// Lowest byte first, whatever the machine's own order: 176400 (0x2B110) becomes 10 B1 02 00.
void PutU32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
// The top byte is widened to unsigned before the shift, because 128 or more shifted by 24 does not
// fit a signed int.
std::uint32_t GetU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t GetU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

void WriteWav(const std::filesystem::path& path, const Pcm& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    std::vector<char> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own eight-byte chunk header. One second of 44100 Hz stereo has
    // 176400 data bytes, so this field holds 176436 in a file of 176444 bytes.
    PutU32(header, 36 + dataBytes);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(header, 16);
    PutU16(header, 1);  // PCM
    PutU16(header, static_cast<std::uint16_t>(pcm.channels));
    PutU32(header, static_cast<std::uint32_t>(pcm.rate));
    PutU32(header, static_cast<std::uint32_t>(pcm.rate * pcm.channels * 2));
    PutU16(header, static_cast<std::uint16_t>(pcm.channels * 2));
    PutU16(header, 16);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    PutU32(header, dataBytes);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // Samples are stored little-endian, as on every machine this runs on.
    out.write(reinterpret_cast<const char*>(pcm.samples.data()), dataBytes);
    // A stream that failed to open stays failed through both writes, so this test covers the open
    // as well.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Pcm ReadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // The length is tested first so that neither comparison reads past the end. A file that could
    // not be opened yields no bytes and is rejected here too.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        throw std::runtime_error(path.string() + " is not a WAV file");
    }
    Pcm pcm;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = GetU32(&bytes[at + 4]);
        const std::size_t body = at + 8;
        // A chunk may claim more bytes than the file holds; a cut-off data chunk then yields the
        // samples that are there.
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && available >= 16) {
            if (GetU16(&bytes[body]) != 1 || GetU16(&bytes[body + 14]) != 16) {
                throw std::runtime_error(path.string() + " is not 16-bit PCM");
            }
            pcm.channels = GetU16(&bytes[body + 2]);
            pcm.rate = static_cast<int>(GetU32(&bytes[body + 4]));
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat) {
            pcm.samples.resize(available / 2);
            std::memcpy(pcm.samples.data(), &bytes[body], pcm.samples.size() * 2);
            return pcm;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a 5-byte body
        // advances by 6.
        at = body + size + (size & 1);
    }
    throw std::runtime_error(path.string() + " has no audio data");
}

}  // namespace gyrola::fixtures
