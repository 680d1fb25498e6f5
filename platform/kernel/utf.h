// UTF-8 and UTF-16 conversion shared by the code pages, the storage paths and the registry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gyrola::device::utf {

constexpr char16_t kReplacement = 0xFFFD;

/// Decodes UTF-8 to UTF-16. Each ill-formed sequence (its maximal valid start) becomes U+FFFD
/// and sets `*invalid`; the decoder never reads past the end of `text`.
std::u16string Utf8ToUtf16(std::string_view text, bool* invalid = nullptr);

/// Encodes UTF-16 to UTF-8; surrogate pairs become one code point, a lone surrogate becomes
/// U+FFFD and sets `*invalid`.
std::string Utf16ToUtf8(std::u16string_view text, bool* invalid = nullptr);

/// The exact conversion, or nothing when the input is not well-formed.
std::optional<std::u16string> StrictUtf8ToUtf16(std::string_view text);
std::optional<std::string> StrictUtf16ToUtf8(std::u16string_view text);

}  // namespace gyrola::device::utf
