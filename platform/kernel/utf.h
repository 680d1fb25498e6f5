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

/// A host file name as UTF-16: valid UTF-8 decodes as it is, and each byte that is not part
/// of valid UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80), so that every name lists.
std::u16string HostNameToUtf16(std::string_view name);

/// The host file name that HostNameToUtf16 turns into `name`; nothing when there is none (a
/// surrogate that is neither paired nor such a mapped byte).
std::optional<std::string> Utf16ToHostName(std::u16string_view name);

/// As Utf16ToUtf8, except that the mapped bytes of HostNameToUtf16 become their bytes again.
std::string Utf16ToUtf8KeepingHostBytes(std::u16string_view text, bool* invalid = nullptr);

}  // namespace gyrola::device::utf
