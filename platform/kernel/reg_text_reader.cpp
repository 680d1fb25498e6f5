/*
 * Turns the text form of the registry into a RegKey tree, or into one error message with a line
 * number. LogicalLines hands ReadRegText one joined line at a time, and the first character picks
 * the path: a key header goes to ParseKey, which walks or creates subkeys from the root, and a
 * value goes to ParseValue, whose result is stored in the key of the latest header. The helpers
 * report bad input by throwing ParseError, which ReadRegText catches and joins with the line
 * number. The first fault ends the reading, so a partly read tree is never returned.
 */
#include <algorithm>
#include <charconv>
#include <vector>

#include "kernel/reg_text.h"
#include "kernel/utf.h"
#include "win/registry.h"

namespace gyrola::device {

namespace {

struct ParseError {
    std::string reason;
};

// The lines of the text with continuations (a line ending in `\`) joined, one at a time, each
// with the number of its first physical line. A line that is not continued is not copied.
class LogicalLines {
  public:
    explicit LogicalLines(std::string_view text) : rest_(text) {}

    /// The next line, or false at the end. The line lasts until the next call.
    bool Next(std::size_t* number, std::string_view* line) {
        if (rest_.empty()) return false;
        *number = physical_ + 1;
        std::string_view part = Take();
        if (!part.ends_with('\\')) {
            *line = part;
            return true;
        }
        // The parts are copied because the backslash and the indent between them must go:
        // "hex:01,\" followed by "  02" becomes "hex:01,02".
        joined_.assign(part.substr(0, part.size() - 1));
        while (!rest_.empty()) {
            part = Take();
            // A part that is empty or all blanks gives npos here; min turns that into removing the
            // whole part, as remove_prefix past the size is undefined.
            part.remove_prefix(std::min(part.find_first_not_of(" \t"), part.size()));
            const bool more = part.ends_with('\\');
            joined_ += more ? part.substr(0, part.size() - 1) : part;
            if (!more) break;
        }
        *line = joined_;
        return true;
    }

  private:
    // The next physical line, without its line end.
    std::string_view Take() {
        const std::size_t end = rest_.find('\n');
        std::string_view line = rest_.substr(0, end);
        // On a last line without a line end, end + 1 would wrap to 0, nothing would be removed and
        // Next would never reach the end.
        rest_.remove_prefix(end == rest_.npos ? rest_.size() : end + 1);
        ++physical_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    std::string_view rest_;
    std::size_t physical_ = 0;
    std::string joined_;
};

std::u16string Utf16(std::string_view utf8) {
    auto wide = utf::StrictUtf8ToUtf16(utf8);
    if (!wide) throw ParseError{"text is not UTF-8"};
    return std::move(*wide);
}

// A quoted string starting at `*pos`, with `\\` and `\"` undone; `*pos` moves past it.
std::string Quoted(std::string_view line, std::size_t* pos) {
    if (*pos >= line.size() || line[*pos] != '"') throw ParseError{"expected '\"'"};
    std::string out;
    // Going byte by byte is enough for UTF-8: no byte of a multi-byte character equals a quote or
    // a backslash.
    for (std::size_t i = *pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            *pos = i + 1;
            return out;
        }
        if (c == '\\') {
            if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"')) {
                throw ParseError{"unknown escape"};
            }
            // Steps over the backslash, so the escaped character is copied below and an escaped
            // quote does not end the string.
            ++i;
        }
        out.push_back(line[i]);
    }
    throw ParseError{"unterminated string"};
}

// Takes 1 to maxDigits hexadecimal digits and nothing else. from_chars stops without an error at
// the first character it cannot use, so the end is compared too: "1g" would otherwise pass as 1.
std::uint32_t HexNumber(std::string_view digits, std::size_t maxDigits) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || digits.size() > maxDigits || ec != std::errc() ||
        end != digits.data() + digits.size()) {
        throw ParseError{"bad hexadecimal number"};
    }
    return value;
}

// An empty list is valid and gives no bytes, but a comma must be followed by another item: "01,ff"
// gives 1 and 255, while "01," is refused.
std::vector<std::uint8_t> HexBytes(std::string_view list) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(list.size() / 3 + 1);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        if (item.size() != 2) throw ParseError{"bad byte list"};
        bytes.push_back(static_cast<std::uint8_t>(HexNumber(item, 2)));
        if (comma == list.npos) break;
        list.remove_prefix(comma + 1);
        if (list.empty()) throw ParseError{"bad byte list"};
    }
    return bytes;
}

// Lowest byte first: 0x12345678 becomes 78 56 34 12, the order AppendValue reads back.
std::vector<std::uint8_t> Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

RegValue ParseValue(std::string_view line) {
    RegValue value;
    std::size_t pos = 0;
    if (line[0] == '@') {
        pos = 1;
    } else {
        value.name = Utf16(Quoted(line, &pos));
        // The empty name belongs to the default value, which is written only as '@'.
        if (value.name.empty()) throw ParseError{"empty value name"};
    }
    if (pos >= line.size() || line[pos] != '=') throw ParseError{"expected '='"};
    const std::string_view data = line.substr(pos + 1);
    if (data.starts_with("dword:")) {
        // Six characters of prefix and eight digits make 14, so "dword:1" is refused here although
        // HexNumber would take it.
        if (data.size() != 14) throw ParseError{"a dword has 8 digits"};
        value.type = REG_DWORD;
        value.data = Le32(HexNumber(data.substr(6), 8));
    } else if (data.starts_with('"')) {
        std::size_t end = 0;
        const std::u16string text = Utf16(Quoted(data, &end));
        if (end != data.size()) throw ParseError{"text after the string"};
        value.type = REG_SZ;
        value.data.reserve(text.size() * 2 + 2);
        for (const char16_t c : text) {
            value.data.push_back(static_cast<std::uint8_t>(c));
            value.data.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        value.data.push_back(0);  // the terminator, counted in the size as the device does
        value.data.push_back(0);
    } else if (data.starts_with("hex:")) {
        value.type = REG_BINARY;
        value.data = HexBytes(data.substr(4));
    } else if (data.starts_with("hex(")) {
        const std::size_t close = data.find("):");
        if (close == data.npos) throw ParseError{"expected '):'"};
        value.type = HexNumber(data.substr(4, close - 4), 8);
        value.data = HexBytes(data.substr(close + 2));
    } else {
        throw ParseError{"unknown value form"};
    }
    return value;
}

RegKey* ParseKey(std::string_view line, RegKey& root) {
    if (line.back() != ']') throw ParseError{"expected ']'"};
    // The caller has seen '[' in front, so a ']' at the back means at least two characters and
    // size() - 2 cannot wrap.
    std::string_view path = line.substr(1, line.size() - 2);
    if (!path.starts_with(kRegRootName)) throw ParseError{"not a key of HKEY_CURRENT_USER"};
    path.remove_prefix(kRegRootName.size());
    RegKey* key = &root;
    while (!path.empty()) {
        // Also refuses a longer name that merely begins with the root's name.
        if (path.front() != '\\') throw ParseError{"not a key of HKEY_CURRENT_USER"};
        path.remove_prefix(1);
        const std::size_t end = path.find('\\');
        const std::string_view name = path.substr(0, end);
        if (name.empty()) throw ParseError{"empty key name"};
        bool created = false;
        key = &key->SubkeyOrCreate(Utf16(name), &created);
        // The next backslash stays for the test at the top of the loop: "\A\B" becomes "\B", then
        // nothing. A trailing backslash therefore leads to an empty name and is refused.
        path.remove_prefix(end == path.npos ? path.size() : end);
    }
    return key;
}

}  // namespace

std::optional<RegKey> ReadRegText(std::string_view text, std::string* error) {
    RegKey root;
    root.name = Utf16(kRegRootName);
    LogicalLines lines(text);
    std::size_t number = 0;
    std::string_view line;
    if (!lines.Next(&number, &line) || line != kRegHeader) {
        *error = "line 1: not a registry file";
        return std::nullopt;
    }
    RegKey* key = nullptr;
    while (lines.Next(&number, &line)) {
        try {
            // The blank test comes first because it also catches an empty line, which has no
            // line[0].
            if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == ';') continue;
            if (line[0] == '[') {
                // Each header starts again at the root and replaces the old pointer, so no pointer
                // is used after the tree has grown through another header.
                key = ParseKey(line, root);
            } else if (line[0] == '"' || line[0] == '@') {
                if (!key) throw ParseError{"a value before any key"};
                key->SetValue(ParseValue(line));
            } else {
                throw ParseError{"unknown line"};
            }
        } catch (const ParseError& e) {
            *error = "line " + std::to_string(number) + ": " + e.reason;
            return std::nullopt;
        }
    }
    return root;
}

}  // namespace gyrola::device
