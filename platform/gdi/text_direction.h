// Which way a line of text reads, for those that place it: the direction of its first strong
// character, as the bidirectional algorithm takes a paragraph's.
#pragma once

#include <string_view>

namespace gyrola::device {

/// True when the first character of `text` with a strong direction reads right to left
/// (Hebrew, Arabic, ...). Left to right when it has none, and without FriBidi.
bool ReadsRightToLeft(std::u16string_view text);

}  // namespace gyrola::device
