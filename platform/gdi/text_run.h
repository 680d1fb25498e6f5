// Text on a context: the context's font, the advance of each character, and glyph drawing.
// Measuring and drawing step by the same whole-pixel advances, so a text measured to fit a
// box is drawn inside it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gdi/font_face.h"
#include "gdi/objects.h"
#include "gdi/painter.h"

namespace gyrola::device {

/// The realized font selected into `dc`; null when no font file can be opened.
RealizedFont* FontOf(DcObject& dc);

/// Calls `visit(index, codePoint)` for each character: a surrogate pair is one character at
/// the index of its first unit, and a lone surrogate reads as U+FFFD.
template <typename Visit>
void ForEachCharacter(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char32_t codePoint = unit;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            codePoint = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            visit(i, codePoint);
            ++i;
            continue;
        }
        if (unit >= 0xD800 && unit < 0xE000) codePoint = 0xFFFD;
        visit(i, codePoint);
    }
}

/// The whole extent of a text, and how many of its units fit a width.
struct TextExtent {
    std::int64_t width = 0;  // wide enough for any count of any advance
    int fit = 0;             // one past the last unit whose extent is at most the width asked
};

/// Measures `text` against `maxExtent`. With `partialWidths` (one entry per unit), each entry
/// is the extent through that unit's character, so the two units of a pair share theirs.
TextExtent MeasureText(RealizedFont& font, std::u16string_view text, int maxExtent,
                       int* partialWidths);

/// The advance of every UTF-16 unit: a character's advance at its first unit, 0 at the second
/// unit of a pair. With `tabWidth` > 0, a tab moves to the next multiple of it from the start.
std::vector<int> UnitAdvances(RealizedFont& font, std::u16string_view text, int tabWidth = 0);

/// Draws `text` stepping by `advances` (one per unit) with the top-left of its cell at `at`,
/// touching only pixels inside `limit` (context coordinates).
void DrawGlyphs(const Target& target, RealizedFont& font, std::u16string_view text,
                std::span<const int> advances, POINT at, const RECT& limit, COLORREF color);

/// The length of a zero-terminated text.
std::size_t TerminatedLength(const WCHAR* text);

}  // namespace gyrola::device
