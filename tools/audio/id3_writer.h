// A small ID3 tag writer: version 2.3 text and picture frames, and the 128-byte version 1 tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gyrola::fixtures {

struct TagText {
    std::string title{};  // UTF-8; written as Latin-1 when it fits, else as UTF-16 with a BOM
    std::string artist{};
    std::string album{};
    std::string genre{};
};

/// An ID3v2.3 tag with the non-empty texts and, when `pictureBytes` is above 0, an attached
/// picture frame of that many bytes (a JPEG-like header followed by filler).
std::vector<std::uint8_t> Id3v23Tag(const TagText& text, std::size_t pictureBytes = 0);

/// The 128-byte ID3v1 tag ("TAG", then title, artist and album of 30 bytes each, Latin-1).
std::vector<std::uint8_t> Id3v1Tag(const TagText& text);

}  // namespace gyrola::fixtures
