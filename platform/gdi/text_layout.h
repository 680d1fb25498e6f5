// Lines that need more than the plain path: characters the face lacks drawn from fallback
// fonts, runs shaped by HarfBuzz, and runs ordered by the bidirectional algorithm. A line is
// split into runs of one font, script and direction, each run is shaped, and the runs are
// placed from left to right in their visual order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gdi/font_cache.h"
#include "gdi/painter.h"

namespace gyrola::device {

/// The whole extent of a text, and how many of its units fit a width.
struct TextExtent {
    std::int64_t width = 0;  // wide enough for any count of any advance
    int fit = 0;             // one past the last unit whose extent is at most the width asked
};

/// One glyph of a shaped line.
struct ShapedGlyph {
    RealizedFont* font = nullptr;
    unsigned index = 0;         // the glyph's number in `font`
    std::int64_t x = 0;         // pen position from the line's left edge
    int advance = 0;            // whole pixels
    int dx = 0;                 // picture offset from the pen: right
    int dy = 0;                 // and up
    std::uint32_t cluster = 0;  // the first UTF-16 unit of the characters it draws
    bool visible = true;        // false for control characters
};

/// A line of glyphs in visual order, left to right.
struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    std::int64_t width = 0;
};

/// Lays out `text` with `face` and the fallbacks `cache` finds for it. With `tabWidth` > 0 a
/// tab moves to the next multiple of it from the line's left edge; else it takes no room.
/// When HarfBuzz or FriBidi cannot be loaded, the line is UnshapedLine's.
ShapedLine ShapeLine(FontCache& cache, RealizedFont& face, std::u16string_view text,
                     int tabWidth = 0);

/// The same line without shaping or reordering: each character one glyph of the font it
/// would be shaped in, left to right in the order of the text. What a system without the
/// shaping libraries shows: every script drawn, but none joined, combined or reversed.
ShapedLine UnshapedLine(FontCache& cache, RealizedFont& face, std::u16string_view text,
                        int tabWidth = 0);

/// Gives each cluster the sum of `unitAdvances` over its units (ExtTextOutW's spacing),
/// keeping the glyphs' places within it.
void Respace(ShapedLine& line, std::span<const int> unitAdvances);

/// Measures a shaped line of `length` units against `maxExtent`. A cluster's width counts at
/// its first unit, so `fit` never ends inside one and the units of a cluster share one entry
/// of `partialWidths` (`length` entries, logical order).
TextExtent MeasureShaped(const ShapedLine& line, std::size_t length, int maxExtent,
                         int* partialWidths);

/// Draws a shaped line with the top-left of its cell at `at`, touching only pixels inside
/// `limit` (context coordinates). Each font's cell starts at the line's top, so no glyph
/// reaches out of the line. Outline glyphs take `color`; colour glyphs their own.
void DrawShaped(const Target& target, const ShapedLine& line, POINT at, const RECT& limit,
                COLORREF color);

}  // namespace gyrola::device
