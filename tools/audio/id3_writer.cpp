/*
 * Builds ID3 tags in memory as byte vectors, for the caller to join to the audio. UTF-8 text is
 * first decoded into code points, and these decide how it is stored: version 2.3 picks Latin-1 or
 * UTF-16 for each text, while version 1 has Latin-1 fields of fixed width. The 2.3 frames are
 * gathered before their header, which needs their total size.
 */
#include "tools/audio/id3_writer.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace gyrola::fixtures {

namespace {

// Decodes UTF-8 into code points; the texts come from this program, so they are valid.
std::u32string CodePoints(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For "é"
        // (C3 A9) one byte follows: C3 & 1F = 3, then 3 << 6 | 29 = E9.
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
}

void AddFrame(std::vector<std::uint8_t>& out, const char id[4],
              const std::vector<std::uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    // Version 2.3 stores a frame's size as a plain 32-bit number, unlike the tag's own size below.
    // It counts the body without the ten bytes of frame header.
    PutBigEndian(out, static_cast<std::uint32_t>(body.size()));
    out.push_back(0);  // flags
    out.push_back(0);
    out.insert(out.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> TextBody(const std::string& utf8) {
    const std::u32string cps = CodePoints(utf8);
    std::vector<std::uint8_t> body;
    // One code point above FF moves the whole text to UTF-16, as a frame has a single encoding
    // byte.
    if (std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c < 0x100; })) {
        body.push_back(0);  // Latin-1
        for (char32_t c : cps) body.push_back(static_cast<std::uint8_t>(c));
        return body;
    }
    body = {1, 0xFF, 0xFE};  // UTF-16, little-endian byte-order mark
    for (char32_t c : cps) {
        auto unit = [&](char32_t u) {
            body.push_back(u & 0xFF);
            body.push_back((u >> 8) & 0xFF);
        };
        // Code points beyond 16 bits become a surrogate pair. For U+1F3B5 the rest is F3B5: its
        // upper bits give D83C, its lower ten DFB5.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return body;
}

// Writes exactly `width` bytes: longer text is cut, shorter text is filled with zeros, and a
// character outside Latin-1 becomes a question mark.
void Latin1Field(std::vector<std::uint8_t>& out, const std::string& utf8, std::size_t width) {
    std::u32string cps = CodePoints(utf8);
    for (std::size_t i = 0; i < width; ++i) {
        const char32_t c = i < cps.size() ? cps[i] : 0;
        out.push_back(c < 0x100 ? static_cast<std::uint8_t>(c) : '?');
    }
}

}  // namespace

std::vector<std::uint8_t> Id3v23Tag(const TagText& text, std::size_t pictureBytes) {
    std::vector<std::uint8_t> frames;
    const std::pair<const char*, const std::string*> fields[] = {{"TIT2", &text.title},
                                                                 {"TPE1", &text.artist},
                                                                 {"TALB", &text.album},
                                                                 {"TCON", &text.genre}};
    for (const auto& [id, value] : fields) {
        // An empty text gets no frame at all.
        if (!value->empty()) AddFrame(frames, id, TextBody(*value));
    }
    if (pictureBytes > 0) {
        // Latin-1, the MIME type, "front cover", an empty description.
        static constexpr std::uint8_t kHeader[] = {0,   'i', 'm', 'a', 'g', 'e', '/',
                                                   'j', 'p', 'e', 'g', 0,   3,   0};
        std::vector<std::uint8_t> body(std::begin(kHeader), std::end(kHeader));
        const std::size_t start = body.size();
        body.resize(start + pictureBytes);
        // A JPEG start marker, then filler that contains no MPEG frame sync.
        for (std::size_t i = 0; i < pictureBytes; ++i)
            body[start + i] = static_cast<std::uint8_t>(0x20 + i % 61);
        // The two marker bytes replace the first filler bytes, so the picture keeps the size asked
        // for. The filler runs from 20 to 5C hex.
        body[start] = 0xFF;
        if (pictureBytes > 1) body[start + 1] = 0xD8;
        AddFrame(frames, "APIC", body);
    }
    frames.resize(frames.size() + 64, 0);  // padding
    // Counts the frames and the padding, but not the tag's ten-byte header.
    const auto size = static_cast<std::uint32_t>(frames.size());
    // The header has four bytes of seven bits each for the size, 28 bits in all.
    if (size >= (1u << 28)) throw std::runtime_error("ID3 tag too large");
    std::vector<std::uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
    // The top bit of each size byte stays clear, so the size cannot look like a frame sync. A size
    // of 300 is written as 0, 0, 2, 44, since 2 * 128 + 44 = 300.
    for (int shift = 21; shift >= 0; shift -= 7) tag.push_back((size >> shift) & 0x7F);
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

std::vector<std::uint8_t> Id3v1Tag(const TagText& text) {
    std::vector<std::uint8_t> tag = {'T', 'A', 'G'};
    Latin1Field(tag, text.title, 30);
    Latin1Field(tag, text.artist, 30);
    Latin1Field(tag, text.album, 30);
    // "TAG" and three fields of 30 make 93 bytes; zeros fill up to 127 and the genre byte makes
    // 128.
    tag.resize(127, 0);  // year, comment
    tag.push_back(255);  // no genre
    return tag;
}

}  // namespace gyrola::fixtures
