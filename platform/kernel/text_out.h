// Handing a converted or formatted text to a caller's buffer, the Win32 way.
#pragma once

#include <cstring>
#include <limits>
#include <string>

#include "win/kernel.h"

namespace gyrola::device {

/// Copies `text` into `out` of `capacity` units and returns the units written; with a
/// capacity of 0, returns the units needed and writes nothing. When the text does not fit,
/// returns 0 with ERROR_INSUFFICIENT_BUFFER and leaves `out` an empty text, so that no cut-off
/// text can pass for the whole one (the device would leave a partial copy).
template <typename Char>
int DeliverText(const std::basic_string<Char>& text, Char* out, int capacity) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (capacity > 0) out[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const int needed = static_cast<int>(text.size());
    if (capacity == 0) return needed;
    if (needed > capacity) {
        out[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.data(), text.size() * sizeof(Char));
    return needed;
}

}  // namespace gyrola::device
