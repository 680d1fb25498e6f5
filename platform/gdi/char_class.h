// Characters of UTF-16 text, and what the text code needs to know of one before it knows its
// font: whether it draws nothing, whether plain text may hold it, whether it belongs with the
// character before it.
#pragma once

#include <string_view>

#include "gdi/emoji.h"

namespace gyrola::device {

/// C0 controls and DEL: drawn as nothing, with no advance (a tab only where tabs expand).
constexpr bool IsControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

/// Whether a text of such characters may skip shaping and reordering: left-to-right letters,
/// digits, punctuation and symbols of scripts whose characters each make one glyph that no
/// neighbour changes (Latin, Greek, Cyrillic, Armenian, Georgian), without combining marks,
/// joiners or direction marks, and not emoji. Control characters qualify: they draw nothing.
constexpr bool IsPlain(char32_t c) {
    if (c < 0x300) return true;
    if (c < 0x370) return false;                   // combining diacritical marks
    if (c < 0x590) return c < 0x483 || c > 0x489;  // Greek, Cyrillic, Armenian; not Cyrillic marks
    if (c < 0x10A0) return false;  // right-to-left scripts, Indic and South-East Asian scripts
    if (c < 0x1100) return true;   // Georgian
    if (c < 0x1D00) return false;  // Hangul jamo, Ethiopic, Cherokee, Khmer, Mongolian, ...
    if (c < 0x1DC0) return true;   // phonetic extensions
    if (c < 0x1E00) return false;  // combining marks supplement
    if (c < 0x2000) return true;   // Latin extended additional, Greek extended
    if (c < 0x2070) {              // general punctuation, less the invisible controls
        return !(c >= 0x200B && c <= 0x200F) && !(c >= 0x2028 && c <= 0x202E) && c < 0x2060;
    }
    if (c < 0x20D0) return true;                      // super- and subscripts, currency symbols
    if (c < 0x2100) return false;                     // combining marks for symbols
    if (c < 0x2C80) return !HasEmojiPresentation(c);  // symbols to Latin extended-C, not emoji
    if (c >= 0x2E00 && c < 0x2E80) return true;       // supplemental punctuation
    return c == 0xFFFD;  // the replacement character, as lone surrogates read
}

/// Characters besides the combining marks that belong with the one before them: joiners,
/// variation selectors, emoji modifiers and tags. They take the font of that character when
/// it has them, so that the shaper sees the whole sequence.
constexpr bool JoinsPrevious(char32_t c) {
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c < 0xFE10) ||
           (c >= 0x1F3FB && c < 0x1F400) || (c >= 0xE0000 && c < 0xE0200);
}

/// Calls `visit(index, codePoint)` for each character until it returns false: a surrogate
/// pair is one character at the index of its first unit, and a lone surrogate reads as
/// U+FFFD. Returns whether every character was visited.
template <typename Visit>
bool ForEachCharacter(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char32_t codePoint = unit;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            codePoint = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            if (!visit(i, codePoint)) return false;
            ++i;
            continue;
        }
        if (unit >= 0xD800 && unit < 0xE000) codePoint = 0xFFFD;
        if (!visit(i, codePoint)) return false;
    }
    return true;
}

}  // namespace gyrola::device
