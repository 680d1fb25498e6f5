/*
 * Writes a RegKey tree as text that ReadRegText takes back. WriteRegText puts the header line
 * first, then AppendKey goes down the tree, and AppendValue picks a form for each value: dword,
 * quoted text, or else bytes with the type number. All of them append to one string, in which
 * AppendHex measures the current line from an offset.
 */
#include <cstdio>

#include "kernel/reg_text.h"
#include "kernel/utf.h"
#include "win/registry.h"

namespace gyrola::device {

namespace {

constexpr std::size_t kLineWidth = 78;

void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// The text of a REG_SZ that is exactly printable text and one terminating NUL; nothing for any
// other content or size, which then goes out as bytes.
std::optional<std::string> PlainText(const RegValue& value) {
    const auto& data = value.data;
    if (value.type != REG_SZ || data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
    std::u16string units(data.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Low byte first, as ParseValue stores it: 41 00 00 00 gives 0x0041 and the terminator.
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    if (units.back() != 0) return std::nullopt;
    units.pop_back();
    for (const char16_t c : units) {
        if (c < 0x20) return std::nullopt;  // NULs and line breaks do not fit in quotes
    }
    return utf::StrictUtf16ToUtf8(units);
}

void AppendHex(std::string& out, const RegValue& value, std::size_t lineStart) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
    out += buffer;
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        // Three columns are two digits and a comma; the closing backslash is not counted. A
        // continuation starts at 2 and holds 25 bytes: 2 + 25 * 3 = 77, and one more would make
        // 80. The first byte stays on the value's own line however long the name is.
        if (i > 0 && out.size() - lineStart + 3 > kLineWidth) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
        std::snprintf(buffer, sizeof buffer, "%02x", value.data[i]);
        out += buffer;
        if (i + 1 < value.data.size()) out.push_back(',');
    }
}

void AppendValue(std::string& out, const RegValue& value) {
    const std::size_t lineStart = out.size();
    if (value.name.empty()) {
        out.push_back('@');
    } else {
        AppendQuoted(out, utf::Utf16ToUtf8(value.name));
    }
    out.push_back('=');
    // A REG_DWORD of another size has no dword form and goes out as bytes, which keeps its size.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const std::uint32_t v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                (static_cast<std::uint32_t>(value.data[3]) << 24);
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", v);
        out += buffer;
    } else if (const auto text = PlainText(value)) {
        AppendQuoted(out, *text);
    } else {
        AppendHex(out, value, lineStart);
    }
    out.push_back('\n');
}

void AppendKey(std::string& out, const RegKey& key, const std::string& path) {
    out += "\n[" + path + "]\n";
    // Values must come before the subkeys, since the reader puts a value under the latest header.
    for (const RegValue& value : key.values()) AppendValue(out, value);
    for (const RegKey& sub : key.subkeys()) {
        AppendKey(out, sub, path + "\\" + utf::Utf16ToUtf8(sub.name));
    }
}

}  // namespace

std::string WriteRegText(const RegKey& root) {
    std::string out(kRegHeader);
    out.push_back('\n');
    AppendKey(out, root, std::string(kRegRootName));
    return out;
}

}  // namespace gyrola::device
