// Case-insensitive comparison of device texts: file names, registry names and lstrcmpiW.
#pragma once

#include <string>
#include <string_view>

namespace gyrola::device {

/// The lower-case form of one UTF-16 unit: ASCII, Latin-1, Latin Extended-A and the common
/// pairs of Latin Extended-B and Additional, Greek, Cyrillic, Armenian and fullwidth Latin.
/// Other units, surrogates included, fold to themselves.
char16_t FoldNonAscii(char16_t c);
inline char16_t FoldUnit(char16_t c) {
    if (c >= 0x80) return FoldNonAscii(c);
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

/// `text` with every unit folded.
std::u16string FoldText(std::u16string_view text);

/// Compares unit by unit after folding: negative, zero or positive.
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b);

inline bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareIgnoringCase(a, b) == 0;
}

}  // namespace gyrola::device
