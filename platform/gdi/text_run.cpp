#include "gdi/text_run.h"

#include <string>

#include "gdi/gdi_state.h"

namespace gyrola::device {

RealizedFont* FontOf(DcObject& dc) {
    GdiState& gdi = Gdi();
    auto* font = gdi.objects.Get<FontObject>(dc.font);
    if (!font) font = gdi.objects.Get<FontObject>(gdi.stock[SYSTEM_FONT]);
    if (!font) return nullptr;
    if (!font->realized) {
        if (!gdi.fonts) gdi.fonts = std::make_unique<FontCache>();
        font->realized = gdi.fonts->Realize(font->logfont);
    }
    return font->realized;
}

TextExtent MeasureText(RealizedFont& font, std::u16string_view text, int maxExtent,
                       int* partialWidths) {
    TextExtent extent;
    ForEachCharacter(text, [&](std::size_t i, char32_t codePoint) {
        extent.width += font.AdvanceOf(codePoint);
        const std::size_t end = i + (codePoint > 0xFFFF ? 2 : 1);
        if (partialWidths) {
            for (std::size_t k = i; k < end; ++k) partialWidths[k] = ClampCoordinate(extent.width);
        }
        if (extent.width <= maxExtent) extent.fit = static_cast<int>(end);
    });
    return extent;
}

std::vector<int> UnitAdvances(RealizedFont& font, std::u16string_view text, int tabWidth) {
    std::vector<int> advances(text.size(), 0);
    int pen = 0;
    ForEachCharacter(text, [&](std::size_t i, char32_t codePoint) {
        int advance = font.AdvanceOf(codePoint);
        if (codePoint == U'\t' && tabWidth > 0) advance = (pen / tabWidth + 1) * tabWidth - pen;
        advances[i] = advance;
        pen += advance;
    });
    return advances;
}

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
        pen =
            ClampCoordinate(std::int64_t{pen} + advances[i] +
                            (i + 1 < advances.size() && codePoint > 0xFFFF ? advances[i + 1] : 0));
    });
}

std::size_t TerminatedLength(const WCHAR* text) {
    return std::char_traits<char16_t>::length(text);
}

}  // namespace gyrola::device
