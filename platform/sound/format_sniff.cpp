/*
 * Tells a file's format by matching signatures in its first bytes, with Ogg streams passed on to
 * OggCodec for a look at their first packet. The helpers share the source's one read position:
 * Sniff reads from wherever it stands, so the source must arrive at its start, and SniffFormat
 * rewinds it for the decoder. What matches nothing or is cut short ends as kMpeg.
 */
#include "sound/format_sniff.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace gyrola::device::sound {

namespace {

// The first page of an Ogg stream: a 27-byte header, its segment table, then the first packet,
// whose opening bytes name the codec.
constexpr std::size_t kOggHeader = 27;
constexpr std::size_t kMostSegments = 255;
constexpr std::size_t kCodecMagic = 8;

// A read may give less than asked, so it repeats until full, ended or failed.
std::size_t ReadUpTo(FileSource& source, void* buffer, std::size_t bytes) {
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = source.Read(static_cast<char*>(buffer) + done, bytes - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool StartsWith(const unsigned char* bytes, std::size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(bytes, magic.data(), magic.size()) == 0;
}

// The bytes an ID3v2 tag at the start takes, header and footer included; 0 without one.
std::int64_t Id3v2Size(const unsigned char* head, std::size_t size) {
    if (size < 10 || !StartsWith(head, size, "ID3")) return 0;
    std::int64_t body = 0;
    // Seven bits a byte, high first: 00 00 02 01 gives 2 * 128 + 1 = 257, so the tag takes 267
    // bytes, or 277 with a footer.
    for (int i = 6; i < 10; ++i) body = (body << 7) | (head[i] & 0x7F);
    const bool footer = (head[5] & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}

FileFormat OggCodec(FileSource& source) {
    std::array<unsigned char, kOggHeader + kMostSegments + kCodecMagic> page{};
    source.Seek(0, SEEK_SET);
    if (ReadUpTo(source, page.data(), kOggHeader) < kOggHeader) return FileFormat::kMpeg;
    // The table has one byte a segment: with one segment the packet begins at 27 + 1 = 28.
    const std::size_t segments = page[26];
    const std::size_t rest = segments + kCodecMagic;
    if (ReadUpTo(source, page.data() + kOggHeader, rest) < rest) return FileFormat::kMpeg;
    const unsigned char* packet = page.data() + kOggHeader + segments;
    if (StartsWith(packet, kCodecMagic, "\x01vorbis")) return FileFormat::kVorbis;
    if (StartsWith(packet, kCodecMagic, "OpusHead")) return FileFormat::kOpus;
    // Split, since \x7F would take the F as another hex digit.
    if (StartsWith(packet, kCodecMagic,
                   "\x7F"
                   "FLAC"))
        return FileFormat::kOggFlac;
    return FileFormat::kMpeg;
}

FileFormat Sniff(FileSource& source) {
    std::array<unsigned char, 12> head{};
    std::size_t size = ReadUpTo(source, head.data(), head.size());
    if (StartsWith(head.data(), size, "OggS")) return OggCodec(source);
    // A box opens with its four-byte size; its type follows.
    if (size >= 8 && std::memcmp(head.data() + 4, "ftyp", 4) == 0) return FileFormat::kMp4;
    if (const std::int64_t tag = Id3v2Size(head.data(), size); tag > 0) {
        if (source.Seek(static_cast<off_t>(tag), SEEK_SET) < 0) return FileFormat::kMpeg;
        // A short read lowers size, so tag bytes left in head cannot match.
        size = ReadUpTo(source, head.data(), 4);
    }
    return StartsWith(head.data(), size, "fLaC") ? FileFormat::kFlac : FileFormat::kMpeg;
}

}  // namespace

FileFormat SniffFormat(FileSource& source) {
    const FileFormat format = Sniff(source);
    source.Seek(0, SEEK_SET);
    return format;
}

}  // namespace gyrola::device::sound
