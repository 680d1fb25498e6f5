#include "kernel/utf.h"

#include <algorithm>
#include <cstdint>

#include "core/utf8.h"

namespace gyrola::device::utf {

namespace {

// Length of the valid UTF-8 sequence at the start of `s` and its code point, or the length of
// its maximal ill-formed prefix (at least 1) with `ok` false.
struct Decoded {
    std::size_t length;
    char32_t code;
    bool ok;
};

Decoded DecodeOne(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t b0 = byte(0);
    if (b0 < 0x80) return {1, b0, true};
    std::size_t need = 0;
    char32_t code = 0;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        code = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        code = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {1, 0, false};
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if (i >= s.size()) return {i, 0, false};
        const std::uint8_t b = byte(i);
        if (b < lo || b > hi) return {i, 0, false};
        lo = 0x80;
        hi = 0xBF;
        code = (code << 6) | (b & 0x3F);
    }
    return {need + 1, code, true};
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text, bool* invalid) {
    std::u16string out;
    out.reserve(text.size());
    bool bad = false;
    while (!text.empty()) {
        // ASCII, most of every name and text, takes the short way.
        if (static_cast<unsigned char>(text.front()) < 0x80) {
            out.push_back(static_cast<char16_t>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        const Decoded d = DecodeOne(text);
        if (d.ok) {
            AppendUtf16(out, d.code);
        } else {
            out.push_back(kReplacement);
            bad = true;
        }
        text.remove_prefix(d.length);
    }
    if (invalid) *invalid = bad;
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text, bool* invalid) {
    return ToUtf8(text, invalid);
}

std::string Utf16ToUtf8KeepingHostBytes(std::u16string_view text, bool* invalid) {
    return ToUtf8(text, invalid, true);
}

std::u16string HostNameToUtf16(std::string_view name) {
    std::u16string out;
    out.reserve(name.size());
    while (!name.empty()) {
        // Runs of ASCII, most names whole, widen in one loop.
        std::size_t ascii = 0;
        while (ascii < name.size() && static_cast<unsigned char>(name[ascii]) < 0x80) ++ascii;
        if (ascii > 0) {
            const std::size_t at = out.size();
            out.resize(at + ascii);
            std::copy_n(name.begin(), ascii, out.begin() + static_cast<std::ptrdiff_t>(at));
            name.remove_prefix(ascii);
            continue;
        }
        const Decoded d = DecodeOne(name);
        if (d.ok) {
            AppendUtf16(out, d.code);
        } else {
            for (std::size_t i = 0; i < d.length; ++i) {
                out.push_back(
                    static_cast<char16_t>(kHostByte + static_cast<std::uint8_t>(name[i])));
            }
        }
        name.remove_prefix(d.length);
    }
    return out;
}

std::optional<std::string> Utf16ToHostName(std::u16string_view name) {
    bool invalid = false;
    std::string host = ToUtf8(name, &invalid, true);
    // Mapped bytes that happen to form valid UTF-8 again name another file than the listing
    // showed: only an exact round trip is a name of the host.
    if (invalid || HostNameToUtf16(host) != name) return std::nullopt;
    return host;
}

std::optional<std::u16string> StrictUtf8ToUtf16(std::string_view text) {
    bool invalid = false;
    std::u16string out = Utf8ToUtf16(text, &invalid);
    if (invalid) return std::nullopt;
    return out;
}

std::optional<std::string> StrictUtf16ToUtf8(std::u16string_view text) {
    bool invalid = false;
    std::string out = Utf16ToUtf8(text, &invalid);
    if (invalid) return std::nullopt;
    return out;
}

}  // namespace gyrola::device::utf
