#include "host/quote.h"

#include <cstdio>

namespace gyrola::device {

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Built by appending: g++ 12 misjudges `"'" + std::string` in Release builds (-Wrestrict).
std::string Quoted(std::string_view text) {
    std::string out = "'";
    if (text.size() <= kQuotedBytes) {
        out += Printable(text);
        out += "'";
        return out;
    }
    std::size_t cut = kQuotedBytes;
    // Back to the start of a UTF-8 character (continuation bytes are 10xxxxxx); at most three
    // steps, since a character has at most three of them.
    for (int i = 0; i < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i) --cut;
    out += Printable(text.substr(0, cut));
    out += "...'";
    return out;
}

}  // namespace gyrola::device
