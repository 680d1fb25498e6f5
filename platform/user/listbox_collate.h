// The list box's order of texts: whole texts compared without regard to case, with runs of
// digits compared by their value, so that "Track 2" comes before "Track 10". Case is folded
// as everywhere on the device (file names, registry names), so the list and the folder
// search agree on which names match.
#pragma once

#include <string_view>

namespace gyrola::device {

/// Orders two texts: negative when `a` sorts first, positive when `b` does, zero only for
/// identical texts. Texts that are equal ignoring case and the leading zeros of numbers are
/// ordered by their code units, so the order is total and the same on every run.
int CompareListTexts(std::u16string_view a, std::u16string_view b);

/// True when `text` begins with `prefix`, compared without regard to case.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);

}  // namespace gyrola::device
