/*
 * Encodes UTF-16 as UTF-8. ToUtf8 walks the units, joins surrogate pairs and passes code points to
 * Append, which picks the one- to four-byte form. Host bytes bypass Append and go out raw.
 */
#include "core/utf8.h"

namespace gyrola::device {

namespace {

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::string ToUtf8(std::u16string_view text, bool* invalid, bool hostBytes) {
    std::string out;
    // Three bytes per unit is the worst case, since a pair's four bytes are spread over two units.
    out.reserve(text.size() * 3);
    bool bad = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i consumes the low
            // half, which would otherwise be read again as a lone surrogate.
            Append(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00));
        } else if (hostBytes && c >= kHostByte + 0x80 && c <= kHostByte + 0xFF) {
            out += static_cast<char>(c - kHostByte);
        } else if (IsHigh(c) || IsLow(c)) {
            Append(out, 0xFFFD);
            bad = true;
        } else {
            Append(out, c);
        }
    }
    if (invalid) *invalid = bad;
    return out;
}

}  // namespace gyrola::device
