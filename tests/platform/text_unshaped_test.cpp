// Lines laid out as on a system without the shaping libraries: each character one glyph of
// its font, in the order of the text from left to right.
#include <gtest/gtest.h>

#include <string>

#include "gdi/text_layout.h"

namespace gyrola::device {
namespace {

TEST(UnshapedTextTest, EachCharacterIsItsOwnGlyphInTheOrderOfTheText) {
    FontCache cache;
    LOGFONTW logfont{};
    logfont.lfHeight = 15;
    RealizedFont* face = cache.Realize(logfont);
    ASSERT_NE(face, nullptr);
    // Hebrew, which shaping reverses; Arabic letters, which it joins; a letter and a combining
    // acute, which it composes; Japanese, from a fallback font; a control character.
    const std::u16string text = u"של ببب e\u0301 夜\x01.";
    const ShapedLine line = UnshapedLine(cache, *face, text);
    ASSERT_EQ(line.glyphs.size(), text.size());
    std::int64_t pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const ShapedGlyph& glyph = line.glyphs[i];
        EXPECT_EQ(glyph.cluster, i);
        EXPECT_EQ(glyph.x, pen) << i;
        EXPECT_EQ(glyph.index, glyph.font->IndexOf(text[i])) << i;  // the nominal glyph
        EXPECT_EQ(glyph.font == face, text[i] != u'夜') << i;
        EXPECT_EQ(glyph.visible, text[i] != u'\x01') << i;
        EXPECT_TRUE(!glyph.visible || glyph.index != 0) << i;  // drawn, not a missing-glyph box
        EXPECT_EQ(glyph.advance, glyph.visible ? glyph.font->GlyphAt(glyph.index).advance : 0) << i;
        pen += glyph.advance;
    }
    EXPECT_EQ(line.width, pen);
    // Shaped, the same behs take other glyphs: their joining forms.
    const ShapedLine shaped = ShapeLine(cache, *face, u"ببب");
    ASSERT_EQ(shaped.glyphs.size(), 3u);
    EXPECT_NE(shaped.glyphs[1].index, face->IndexOf(u'ب'));
}

}  // namespace
}  // namespace gyrola::device
