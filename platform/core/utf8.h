// UTF-16 to UTF-8, the one encoder: texts leaving the device for the host (stderr, dialogs,
// the desktop's media controls) and the kernel's conversions use it.
#pragma once

#include <string>
#include <string_view>

namespace gyrola::device {

/// A host file name's byte that is not part of valid UTF-8 travels inside the device as the
/// lone surrogate kHostByte + the byte (U+DC80 to U+DCFF).
constexpr char32_t kHostByte = 0xDC00;

/// UTF-16 to UTF-8: a surrogate pair becomes one code point, a lone surrogate becomes U+FFFD
/// and sets `*invalid`. With `hostBytes`, the host's bytes (see kHostByte) become those bytes
/// again instead.
std::string ToUtf8(std::u16string_view text, bool* invalid = nullptr, bool hostBytes = false);

}  // namespace gyrola::device
