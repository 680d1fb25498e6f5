/*
 * Checks font creation, selection and measurement through memory contexts, with no window
 * involved. Tests build a font from a height, weight and face name, select it into a context, and
 * compare the metrics and text widths that the context then reports. Results depend on the font
 * selected at that moment, so each measurement must follow its SelectObject.
 */
#include "platform/gdi_test_util.h"

namespace gyrola::test {
namespace {

class FontTest : public GdiTest {
  protected:
    static HFONT Font(LONG height, LONG weight, std::u16string_view face = u"System") {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        // The zeroed structure supplies the terminator, so the face must be shorter than
        // LF_FACESIZE characters; nothing here checks that.
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        return CreateFontIndirectW(&lf);
    }
    static TEXTMETRICW Metrics(HDC dc) {
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(dc, &tm));
        return tm;
    }
    static LONG Width(HDC dc, std::u16string_view text) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
        return size.cx;
    }
};

TEST_F(FontTest, EveryContextStartsWithTheBoldSystemFontSixteenPixelsHigh) {
    HDC dc = CreateCompatibleDC(nullptr);
    const TEXTMETRICW tm = Metrics(dc);
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(std::u16string_view(lf.lfFaceName), u"System");
    // SelectObject returns the font it replaces, which proves the context began with the stock
    // one.
    EXPECT_EQ(SelectObject(dc, Font(15, FW_BOLD)), GetStockObject(SYSTEM_FONT));
}

TEST_F(FontTest, PositiveHeightsAreCellHeightsAndNegativeOnesCharacterHeights) {
    // For -13, the em is 13 pixels and the cell 13 x 1.16 = 15.08, so 15. Height 0 gives the
    // default 16, and 100000 is capped at 256.
    struct Case {
        LONG height;
        LONG cell;
    };
    // DejaVu Sans spans 1.16 em from its highest accent to its lowest descender.
    for (const Case c : {Case{15, 15}, Case{-13, 15}, Case{0, 16}, Case{30, 30}, Case{-26, 30},
                         Case{100000, 256}}) {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, Font(c.height, FW_BOLD));
        const TEXTMETRICW tm = Metrics(dc);
        EXPECT_EQ(tm.tmHeight, c.cell) << c.height;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << c.height;
        // Internal leading is the part of the cell beyond the em: 15 - 13 = 2 for the -13 case.
        if (c.height < 0) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height);
        }
        SIZE size{};
        GetTextExtentPoint32W(dc, u"x", 1, &size);
        EXPECT_EQ(size.cy, c.cell);
        EXPECT_EQ(size.cx, tm.tmAveCharWidth);
    }
}

TEST_F(FontTest, EveryFaceNameIsDejaVuSansAndWeightPicksBold) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, Font(15, FW_BOLD, u"System"));
    const LONG system = Width(dc, u"Now Playing");
    // Differs from the first font in both face and weight, yet must measure the same: 600 already
    // selects bold and is reported as FW_BOLD, not as 600.
    SelectObject(dc, Font(15, 600, u"Courier New"));
    EXPECT_EQ(Width(dc, u"Now Playing"), system);
    EXPECT_EQ(Metrics(dc).tmWeight, FW_BOLD);
    SelectObject(dc, Font(15, FW_NORMAL, u"System"));
    EXPECT_LT(Width(dc, u"Now Playing"), system);
    EXPECT_EQ(Metrics(dc).tmWeight, FW_NORMAL);
}

TEST_F(FontTest, FontsAreObjectsLikeAnyOther) {
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = Font(-11, FW_NORMAL, u"Tahoma");
    LOGFONTW back{};
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -11);
    // The object keeps the face name it was asked for, whatever typeface is used to draw.
    EXPECT_EQ(std::u16string_view(back.lfFaceName), u"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    // A font cannot be deleted while selected into a context; putting the old one back first lets
    // the second attempt succeed.
    EXPECT_FALSE(DeleteObject(font));
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(Metrics(dc).tmHeight, 16);
    TEXTMETRICW tm{};
    EXPECT_FALSE(GetTextMetricsW(dc, nullptr));
    EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));
}

}  // namespace
}  // namespace gyrola::test
