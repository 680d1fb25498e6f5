#include "sound/encoder_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace gyrola::device::sound {

namespace {

// How far past the tags the first frame is looked for.
constexpr std::size_t kSearchBytes = 8192;
constexpr std::size_t kId3v2HeaderBytes = 10;
constexpr std::size_t kId3v1Bytes = 128;
constexpr std::size_t kApeFooterBytes = 32;

std::uint32_t Big32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

std::uint32_t Little32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           p[0];
}

// Reads exactly `bytes.size()` bytes at `offset` of the source's window.
bool ReadAt(FileSource& source, std::int64_t offset, std::span<unsigned char> bytes) {
    if (offset < 0 || source.Seek(static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = source.Read(bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Where the stream starts: after the ID3v2 tags at the front, which are skipped by their
// sizes without being read.
std::int64_t AfterTags(FileSource& source) {
    std::int64_t at = 0;
    std::array<unsigned char, kId3v2HeaderBytes> tag{};
    while (ReadAt(source, at, tag) && std::memcmp(tag.data(), "ID3", 3) == 0) {
        // A size of four 7-bit bytes, then a footer as long as the header when flagged.
        const std::int64_t size = (std::int64_t{tag[6] & 0x7F} << 21) |
                                  (std::int64_t{tag[7] & 0x7F} << 14) |
                                  (std::int64_t{tag[8] & 0x7F} << 7) | (tag[9] & 0x7F);
        at += static_cast<std::int64_t>(kId3v2HeaderBytes) + size +
              ((tag[5] & 0x10) ? static_cast<std::int64_t>(kId3v2HeaderBytes) : 0);
    }
    return at;
}

// Where the stream ends: before an ID3v1 tag and an APEv2 tag at the back.
std::int64_t BeforeTrailingTags(FileSource& source) {
    std::int64_t end = source.Seek(0, SEEK_END);
    std::array<unsigned char, kId3v1Bytes> id3v1{};
    if (ReadAt(source, end - static_cast<std::int64_t>(kId3v1Bytes), id3v1) &&
        std::memcmp(id3v1.data(), "TAG", 3) == 0) {
        end -= static_cast<std::int64_t>(kId3v1Bytes);
    }
    std::array<unsigned char, kApeFooterBytes> ape{};
    if (ReadAt(source, end - static_cast<std::int64_t>(kApeFooterBytes), ape) &&
        std::memcmp(ape.data(), "APETAGEX", 8) == 0) {
        // The size counts the items and the footer; a header of the footer's size may lead.
        const bool hasHeader = (Little32(ape.data() + 20) & 0x80000000u) != 0;
        end -= static_cast<std::int64_t>(Little32(ape.data() + 12)) +
               (hasHeader ? static_cast<std::int64_t>(kApeFooterBytes) : 0);
    }
    return end;
}

struct FirstFrame {
    std::size_t at = 0;              // offset in the bytes searched
    std::size_t headerOffset = 0;    // of "Xing" or "Info" from the frame's start
    std::int64_t maxFrameBytes = 0;  // the longest frame at its rate
    std::int64_t minFrameBytes = 0;  // the shortest
    double frameBytes = 0;           // the average frame of its own bit rate, as CBR keeps it
};

// The first MPEG layer III frame header in `bytes`.
std::optional<FirstFrame> FindFirstFrame(std::span<const unsigned char> bytes) {
    static constexpr int kRates[3][3] = {{44100, 48000, 32000},  // MPEG 1
                                         {22050, 24000, 16000},  // MPEG 2
                                         {11025, 12000, 8000}};  // MPEG 2.5
    // Layer III bit rates in kbit/s by index, for MPEG 1 and for MPEG 2 and 2.5.
    static constexpr int kBitRates[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        const unsigned char* h = bytes.data() + i;
        if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) continue;
        const int version = (h[1] >> 3) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
        const int layer = (h[1] >> 1) & 3;    // 1: layer III
        const int bitrate = h[2] >> 4;
        const int rateIndex = (h[2] >> 2) & 3;
        if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 15 || rateIndex == 3) continue;
        const bool mpeg1 = version == 3;
        const bool mono = (h[3] >> 6) == 3;
        const bool crc = (h[1] & 1) == 0;
        const int rate = kRates[mpeg1 ? 0 : (version == 2 ? 1 : 2)][rateIndex];
        const std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        // The longest frame: the top bit rate of its version, padded; the shortest, the lowest.
        const int perKbit = mpeg1 ? 144 * 1000 : 72 * 1000;
        const std::int64_t longest = (mpeg1 ? 144 * 320000 : 72 * 160000) / rate + 1;
        const std::int64_t shortest = static_cast<std::int64_t>(perKbit) * (mpeg1 ? 32 : 8) / rate;
        const double own = double(perKbit) * kBitRates[mpeg1 ? 0 : 1][bitrate] / rate;
        return FirstFrame{i, 4 + (crc ? 2 : 0) + sideInfo, longest, shortest, own};
    }
    return std::nullopt;
}

}  // namespace

bool EncoderHeaderFitsFile(FileSource& source) {
    const std::int64_t start = AfterTags(source);
    const std::int64_t end = BeforeTrailingTags(source);
    std::vector<unsigned char> bytes(
        static_cast<std::size_t>(std::clamp<std::int64_t>(end - start, 0, kSearchBytes)));
    const bool read = ReadAt(source, start, bytes);
    source.Seek(0, SEEK_SET);
    if (!read) return false;
    const std::optional<FirstFrame> frame = FindFirstFrame(bytes);
    if (!frame) return false;
    const std::size_t tag = frame->at + frame->headerOffset;
    if (tag + 12 > bytes.size()) return false;
    const unsigned char* p = bytes.data() + tag;
    if (std::memcmp(p, "Xing", 4) != 0 && std::memcmp(p, "Info", 4) != 0) return false;
    const std::uint32_t flags = Big32(p + 4);
    const std::int64_t actual = end - start - static_cast<std::int64_t>(frame->at);
    // A frame count must fit the stream's bytes: exactly at the frame's own bit rate for a
    // constant one ("Info"), within the shortest and longest frames for a variable one.
    if (flags & 1) {
        if (tag + 12 > bytes.size()) return false;
        const std::int64_t frames = Big32(p + 8);
        const bool constant = std::memcmp(p, "Info", 4) == 0;
        if (constant && std::abs(static_cast<double>(frames) - actual / frame->frameBytes) > 1.5) {
            return false;
        }
        if (frames * frame->minFrameBytes > actual + frame->maxFrameBytes ||
            frames * frame->maxFrameBytes + frame->maxFrameBytes < actual) {
            return false;
        }
    }
    if (!(flags & 2)) return true;  // no byte count to compare
    const std::size_t count = 8 + ((flags & 1) ? 4 : 0);
    if (tag + count + 4 > bytes.size()) return false;
    const std::int64_t stated = Big32(p + count);
    return std::abs(actual - stated) <= frame->maxFrameBytes;
}

}  // namespace gyrola::device::sound
