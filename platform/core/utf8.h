// Texts leaving the device for the host (stderr, dialogs) are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace gyrola::device {

/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace gyrola::device
