/*
 * Text takes one of two paths here. Plain text steps through the face's own advances character by
 * character, and a line with even one character that reports kNeedsLayout goes whole to the
 * shaper. Measuring and both TextLine constructors make that same test, so a text takes the same
 * path when measured and when drawn. A TextLine keeps its result either in advances_ or in
 * shaped_, and Draw chooses by whether shaped_ is set.
 */
#include "gdi/text_run.h"

#include <numeric>
#include <string>

#include "gdi/char_class.h"
#include "gdi/gdi_state.h"

namespace gyrola::device {

namespace {

// The advance of every unit of plain text: a character's advance at its first unit, 0 at the
// second unit of a pair; nothing when the text is not plain. With `tabWidth` > 0, a tab moves
// to the next multiple of it from the start.
std::optional<std::vector<int>> PlainAdvances(RealizedFont& font, std::u16string_view text,
                                              int tabWidth) {
    std::vector<int> advances(text.size(), 0);
    int pen = 0;
    const bool plain = ForEachCharacter(text, [&](std::size_t i, char32_t codePoint) {
        int advance = font.PlainAdvanceOf(codePoint);
        if (advance == RealizedFont::kNeedsLayout) return false;
        // The step is never zero: with tabs of 8, a pen at 10 advances 6 to reach 16, and a pen
        // already at 16 advances a full 8.
        if (codePoint == U'\t' && tabWidth > 0) advance = (pen / tabWidth + 1) * tabWidth - pen;
        advances[i] = advance;
        pen += advance;
        return true;
    });
    if (!plain) return std::nullopt;
    return advances;
}

// Draws plain `text` stepping by `advances` (one per unit) with the top-left of its cell at
// `at`, touching only pixels inside `limit` (context coordinates).
void DrawGlyphs(const Target& target, RealizedFont& font, std::u16string_view text,
                std::span<const int> advances, POINT at, const RECT& limit, COLORREF color) {
    const std::uint32_t pixel = SwapRedBlue(color & 0xFFFFFF);
    const LONG baseline = at.y + font.metrics().ascent;
    LONG pen = at.x;
    ForEachCharacter(text, [&](std::size_t i, char32_t codePoint) {
        const Glyph& glyph = font.GlyphOf(codePoint);
        if (!glyph.coverage.empty()) {
            BlendCoverage(target, {pen + glyph.left, baseline - glyph.top}, glyph.coverage,
                          glyph.width, glyph.height, limit, pixel);
        }
        // Spacing given by a caller may put width on the second unit of a pair, so both entries
        // count: 7 and 3 move the pen by 10. The sum is made in 64 bits and clamped before it
        // returns to a LONG.
        pen =
            ClampCoordinate(std::int64_t{pen} + advances[i] +
                            (i + 1 < advances.size() && codePoint > 0xFFFF ? advances[i + 1] : 0));
        return true;
    });
}

// The 64-bit start value makes the whole addition 64-bit; a plain 0 would add in int and could
// overflow.
std::int64_t Sum(std::span<const int> advances) {
    return std::accumulate(advances.begin(), advances.end(), std::int64_t{0});
}

}  // namespace

RealizedFont* FontOf(DcObject& dc) {
    GdiState& gdi = Gdi();
    auto* font = gdi.objects.Get<FontObject>(dc.font);
    if (!font) font = gdi.objects.Get<FontObject>(gdi.stock[SYSTEM_FONT]);
    if (!font) return nullptr;
    // The result is kept on the font object, so later calls skip the cache; a null result is tried
    // again on the next call.
    if (!font->realized) {
        if (!gdi.fonts) gdi.fonts = std::make_unique<FontCache>();
        font->realized = gdi.fonts->Realize(font->logfont);
    }
    return font->realized;
}

std::optional<TextFonts> FontsOf(DcObject& dc) {
    RealizedFont* face = FontOf(dc);
    if (!face) return std::nullopt;
    // Relies on FontOf having run first, since it creates the cache before realizing a font.
    return TextFonts{*Gdi().fonts, *face};
}

TextExtent MeasureText(TextFonts fonts, std::u16string_view text, int maxExtent,
                       int* partialWidths) {
    TextExtent extent;
    const bool plain = ForEachCharacter(text, [&](std::size_t i, char32_t codePoint) {
        const int advance = fonts.face.PlainAdvanceOf(codePoint);
        if (advance == RealizedFont::kNeedsLayout) return false;
        extent.width += advance;
        const std::size_t end = i + (codePoint > 0xFFFF ? 2 : 1);
        if (partialWidths) {
            for (std::size_t k = i; k < end; ++k) partialWidths[k] = ClampCoordinate(extent.width);
        }
        // With advances of 5 each and maxExtent 12, fit ends at 2.
        if (extent.width <= maxExtent) extent.fit = static_cast<int>(end);
        return true;
    });
    if (plain) return extent;
    // Starts over for the whole text, dropping the partial sums made above.
    return MeasureShaped(ShapeLine(fonts.cache, fonts.face, text), text.size(), maxExtent,
                         partialWidths);
}

// Only a view of the text is kept, so its characters must outlive the line.
TextLine::TextLine(TextFonts fonts, std::u16string_view text, int tabWidth)
    : face_(fonts.face), text_(text) {
    if (std::optional<std::vector<int>> advances = PlainAdvances(face_, text, tabWidth)) {
        advances_ = std::move(*advances);
        width_ = Sum(advances_);
    } else {
        shaped_ = ShapeLine(fonts.cache, face_, text, tabWidth);
        width_ = shaped_->width;
    }
}

TextLine::TextLine(TextFonts fonts, std::u16string_view text, std::span<const int> advances)
    : face_(fonts.face), text_(text) {
    // Serves only as the test for plain text; the caller's advances replace the computed ones.
    if (PlainAdvances(face_, text, 0)) {
        advances_.assign(advances.begin(), advances.end());
        width_ = Sum(advances_);
    } else {
        shaped_ = ShapeLine(fonts.cache, face_, text);
        Respace(*shaped_, advances);
        // Read after Respace, which recomputes the width.
        width_ = shaped_->width;
    }
}

void TextLine::Draw(const Target& target, POINT at, const RECT& limit, COLORREF color) const {
    if (shaped_) {
        DrawShaped(target, *shaped_, at, limit, color);
    } else {
        DrawGlyphs(target, face_, text_, advances_, at, limit, color);
    }
}

std::size_t TerminatedLength(const WCHAR* text) {
    return std::char_traits<char16_t>::length(text);
}

}  // namespace gyrola::device
