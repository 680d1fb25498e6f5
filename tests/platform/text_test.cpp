/*
 * Checks text measuring and drawing by comparing what the GDI calls report with the pixels they
 * leave behind. The tests draw into a white memory context holding a bold font, scan it back for
 * the rectangle of changed pixels, and compare that with a rectangle worked out from the measured
 * extent. Expected positions thus follow from measured widths, not from fixed glyph sizes, while
 * the 15-pixel line height is relied on as a number. The last test draws the same text on a screen
 * context and a memory one and compares them pixel by pixel.
 */
#include <array>

#include "gdi/screen_dc.h"
#include "platform/gdi_test_util.h"

namespace gyrola::test {
namespace {

constexpr COLORREF kPanel = RGB(0xC6, 0xE7, 0xDE);

class TextTest : public GdiTest {
  protected:
    // A positive lfHeight asks for the height of the whole cell, so a line measures 15 pixels.
    // Expected values further down, such as the return of 27 for centred text, are worked out from
    // this 15 and change with it.
    void SetUp() override {
        LOGFONTW lf{};
        lf.lfHeight = 15;
        lf.lfWeight = FW_BOLD;
        font_ = CreateFontIndirectW(&lf);
    }

    // A white memory context holding the 15-pixel bold font.
    HDC Canvas(int width = 200, int height = 60) {
        HDC dc = BitmapDc(width, height, kWhite);
        SelectObject(dc, font_);
        return dc;
    }

    // The length is passed explicitly because a view need not end in a zero: the prefix checks
    // measure substr views cut from the middle of a string. A failed call is reported, but the
    // test goes on with a zero size.
    static SIZE Extent(HDC dc, std::u16string_view text) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
        return size;
    }

    // The smallest rectangle holding every pixel of `dc` that is not `background`.
    static RECT InkBox(HDC dc, RECT area, COLORREF background) {
        // Starts inside out, so the first differing pixel sets all four sides. When nothing
        // differs it is returned that way: for {0, 0, 200, 60} the result is {200, 60, 0, 0}, so a
        // right side equal to the area's left means no ink.
        RECT box{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (GetPixel(dc, x, y) == background) continue;
                // Right and bottom are exclusive, as in any RECT: a single pixel at (3, 4) gives
                // {3, 4, 4, 5}.
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                       std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        }
        return box;
    }

    HFONT font_ = nullptr;
};

// A rectangle as a comparable, printable value.
std::array<LONG, 4> Box(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

TEST_F(TextTest, DrawnTextStaysInsideTheExtentItMeasures) {
    for (const std::u16string_view text :
         {u"W", u"Explore", u"jaguar Wolf", u"Quillmere ...", u"-1:15", u"AVAVAVA ff"}) {
        HDC dc = Canvas();
        SetBkMode(dc, TRANSPARENT);
        const SIZE size = Extent(dc, text);
        ASSERT_TRUE(ExtTextOutW(dc, 10, 20, 0, nullptr, text.data(), static_cast<UINT>(text.size()),
                                nullptr));
        const RECT ink = InkBox(dc, {0, 0, 200, 60}, kWhite);
        // The samples are plain ASCII, so narrowing each unit keeps the failure message readable.
        EXPECT_GE(ink.left, 10) << std::string(text.begin(), text.end());
        EXPECT_GE(ink.top, 20);
        EXPECT_LE(ink.right, 10 + size.cx);
        EXPECT_LE(ink.bottom, 20 + size.cy);
        // The measure is not generous either: the ink reaches close to its end.
        EXPECT_GE(ink.right, 10 + size.cx - 3);
    }
}

TEST_F(TextTest, FitAndPartialWidthsAgreeWithTheTotal) {
    HDC dc = Canvas();
    const std::u16string text = u"Track 12 of Gyrola";
    const int n = static_cast<int>(text.size());
    std::vector<int> partial(text.size());
    SIZE size{};
    int fit = -1;
    // A limit of 10000 pixels is far wider than the text, so all 18 characters fit. The -1 in
    // `fit` shows that the call really wrote its result.
    ASSERT_TRUE(GetTextExtentExPointW(dc, text.data(), n, 10000, &fit, partial.data(), &size));
    EXPECT_EQ(fit, n);
    EXPECT_EQ(partial.back(), size.cx);
    for (int i = 0; i < n; ++i) {
        // Entry i is the width of the first i + 1 characters: partial[0] covers "T" and
        // partial[17] the whole text.
        EXPECT_EQ(partial[i], Extent(dc, std::u16string_view(text).substr(0, i + 1)).cx) << i;
        if (i > 0) {
            EXPECT_GE(partial[i], partial[i - 1]);
        }
    }
    for (int k = 0; k < n; ++k) {
        // The limit is inclusive: given exactly the width of "Track" (k = 4), five characters fit.
        // One pixel less, below, must leave out character k.
        GetTextExtentExPointW(dc, text.data(), n, partial[k], &fit, nullptr, &size);
        EXPECT_EQ(fit, k + 1);
        EXPECT_EQ(size.cx, partial.back());  // the size is always the whole text's
        GetTextExtentExPointW(dc, text.data(), n, partial[k] - 1, &fit, nullptr, &size);
        EXPECT_LE(fit, k);
    }
    // A negative limit is not an error here; it just fits no characters.
    GetTextExtentExPointW(dc, text.data(), n, -1, &fit, nullptr, &size);
    EXPECT_EQ(fit, 0);
}

TEST_F(TextTest, ASurrogatePairIsOneCharacter) {
    HDC dc = Canvas();
    const std::u16string text = u"a\U0001F3B5b";  // a, a pair, b
    std::vector<int> partial(4);
    SIZE size{};
    int fit = 0;
    ASSERT_TRUE(GetTextExtentExPointW(dc, text.data(), 4, 10000, &fit, partial.data(), &size));
    // The text is four UTF-16 units, with the pair at indexes 1 and 2. Both halves carry the width
    // reached after the whole pair, so no width falls between them.
    EXPECT_EQ(partial[1], partial[2]);
    EXPECT_GT(partial[1], partial[0]);
    EXPECT_EQ(partial[3], size.cx);
    // A lone surrogate measures as one replacement character.
    EXPECT_GT(Extent(dc, u"\xD800").cx, 0);
}

TEST_F(TextTest, MeasuringRefusesBadArguments) {
    HDC dc = Canvas();
    SIZE size{};
    // One fault per call: no size to fill, no text for a count of 3, a negative count, no context.
    EXPECT_FALSE(GetTextExtentExPointW(dc, u"abc", 3, 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(GetTextExtentExPointW(dc, nullptr, 3, 0, nullptr, nullptr, &size));
    EXPECT_FALSE(GetTextExtentExPointW(dc, u"abc", -1, 0, nullptr, nullptr, &size));
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, u"abc", 3, &size));
    // Null text is accepted when the count is 0. The width is then 0, but the height is still that
    // of a line.
    ASSERT_TRUE(GetTextExtentPoint32W(dc, nullptr, 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 15);
}

TEST_F(TextTest, DrawTextPlacesTheCellByFormat) {
    const RECT area{10, 10, 110, 50};
    struct Case {
        UINT format;
        int expectedReturn;  // -1: the text height
        // A plain function pointer takes only lambdas without captures, so they can't read `area`
        // and repeat its edges as numbers: 10 and 110 across, 10 and 50 down. Change them together
        // with `area`.
        RECT (*place)(SIZE);
    };
    // With DT_VCENTER or DT_BOTTOM the return value is the distance from the top of the area to
    // the bottom of the text. Bottom alignment gives the full 40; centring gives (40 - 15) / 2 +
    // 15 = 12 + 15 = 27.
    const Case cases[] = {
        {DT_LEFT | DT_TOP, -1,
         [](SIZE s) {
             return RECT{10, 10, 10 + s.cx, 10 + s.cy};
         }},
        {DT_CENTER, -1,
         [](SIZE s) {
             const LONG x = 10 + (100 - s.cx) / 2;
             return RECT{x, 10, x + s.cx, 10 + s.cy};
         }},
        {DT_RIGHT, -1,
         [](SIZE s) {
             return RECT{110 - s.cx, 10, 110, 10 + s.cy};
         }},
        {DT_VCENTER | DT_SINGLELINE, 20 + 7,
         [](SIZE s) {
             const LONG y = 10 + (40 - s.cy) / 2;
             return RECT{10, y, 10 + s.cx, y + s.cy};
         }},
        {DT_BOTTOM | DT_SINGLELINE | DT_RIGHT, 40,
         [](SIZE s) {
             return RECT{110 - s.cx, 50 - s.cy, 110, 50};
         }},
        // The player's panels align one-line texts without DT_SINGLELINE.
        {DT_BOTTOM, 40,
         [](SIZE s) {
             return RECT{10, 50 - s.cy, 10 + s.cx, 50};
         }},
        {DT_CENTER | DT_VCENTER, 27,
         [](SIZE s) {
             const LONG x = 10 + (100 - s.cx) / 2;
             const LONG y = 10 + (40 - s.cy) / 2;
             return RECT{x, y, x + s.cx, y + s.cy};
         }},
    };
    for (const Case& c : cases) {
        HDC dc = Canvas();
        // The cell is visible to InkBox only because its background differs from the white canvas.
        SetBkColor(dc, kPanel);
        const SIZE size = Extent(dc, u"3/12");
        RECT rect = area;
        const int result = DrawTextW(dc, u"3/12", -1, &rect, c.format);
        EXPECT_EQ(result, c.expectedReturn < 0 ? size.cy : c.expectedReturn) << c.format;
        // The opaque background shows exactly the text's cell.
        const RECT cell = c.place(size);
        EXPECT_EQ(Box(InkBox(dc, {0, 0, 200, 60}, kWhite)), Box(cell)) << c.format;
        EXPECT_EQ(GetPixel(dc, cell.left, cell.top), kPanel) << c.format;
    }
}

TEST_F(TextTest, DrawTextClipsToItsRectangleUnlessToldNotTo) {
    for (const bool noClip : {false, true}) {
        HDC dc = Canvas();
        SetBkColor(dc, kPanel);
        RECT rect{20, 20, 50, 25};  // narrower and lower than the text
        // The centred line is wider than the 30 pixels of the rectangle and taller than its 5.
        // Unclipped, it spills out on the left and below; clipped, its opaque background fills the
        // rectangle exactly.
        DrawTextW(dc, u"Wide text here", -1, &rect, DT_CENTER | (noClip ? DT_NOCLIP : 0));
        const RECT ink = InkBox(dc, {0, 0, 200, 60}, kWhite);
        if (noClip) {
            EXPECT_LT(ink.left, 20);
            EXPECT_GT(ink.bottom, 25);
        } else {
            EXPECT_EQ(Box(ink), Box({20, 20, 50, 25}));
        }
    }
}

TEST_F(TextTest, CalcRectMeasuresWithoutDrawing) {
    HDC dc = Canvas();
    const SIZE one = Extent(dc, u"Settings");
    const SIZE two = Extent(dc, u"About");
    RECT rect{5, 7, 6, 8};
    // Only the right and bottom sides are rewritten. The top left corner stays at (5, 7), even
    // with DT_CENTER.
    EXPECT_EQ(DrawTextW(dc, u"Settings", -1, &rect, DT_CALCRECT | DT_CENTER), one.cy);
    EXPECT_EQ(Box(rect), Box({5, 7, 5 + one.cx, 7 + one.cy}));
    rect = {0, 0, 0, 0};
    // The "\r\n" pair counts as one line break, so the height is two lines, and the width is that
    // of the wider line.
    EXPECT_EQ(DrawTextW(dc, u"About\r\nSettings", -1, &rect, DT_CALCRECT), 2 * one.cy);
    EXPECT_EQ(Box(rect), Box({0, 0, std::max(one.cx, two.cx), 2 * one.cy}));
    rect = {0, 0, 0, 0};
    // The count of 5 ends the text just before the line break, so only "About" is measured.
    EXPECT_EQ(DrawTextW(dc, u"About\nSettings", 5, &rect, DT_CALCRECT), one.cy);
    EXPECT_EQ(rect.right, two.cx);
    EXPECT_EQ(InkBox(dc, {0, 0, 200, 60}, kWhite).right, 0);  // nothing drawn
    EXPECT_EQ(DrawTextW(dc, nullptr, -1, &rect, DT_CALCRECT), 0);
    EXPECT_EQ(DrawTextW(dc, u"x", -1, nullptr, DT_CALCRECT), 0);
}

TEST_F(TextTest, TabsExpandToEveryEightAverageCharacters) {
    HDC dc = Canvas();
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const LONG b = Extent(dc, u"b").cx;
    RECT rect{0, 0, 0, 0};
    DrawTextW(dc, u"a\tb", -1, &rect, DT_CALCRECT | DT_EXPANDTABS);
    // "a" ends before the first tab stop, so "b" starts exactly at that stop, eight average widths
    // from the left.
    EXPECT_EQ(rect.right, 8 * tm.tmAveCharWidth + b);
    rect = {0, 0, 0, 0};
    DrawTextW(dc, u"Skins\t>", -1, &rect, DT_CALCRECT);  // an unexpanded tab takes no room
    EXPECT_EQ(rect.right, Extent(dc, u"Skins>").cx);
}

TEST_F(TextTest, OpaqueFillsTheCellAndTransparentOnlyInks) {
    for (const int mode : {OPAQUE, TRANSPARENT}) {
        HDC dc = Canvas();
        // The setters return the previous value, which here shows the defaults: opaque mode, white
        // background, black text. This needs a new canvas for each mode.
        EXPECT_EQ(SetBkMode(dc, mode), OPAQUE);
        EXPECT_EQ(GetBkMode(dc), mode);
        EXPECT_EQ(SetBkColor(dc, kPanel), kWhite);
        EXPECT_EQ(SetTextColor(dc, kBlue), kBlack);
        EXPECT_EQ(GetTextColor(dc), kBlue);
        const SIZE size = Extent(dc, u"I");
        ASSERT_TRUE(ExtTextOutW(dc, 0, 0, 0, nullptr, u"I", 1, nullptr));
        EXPECT_EQ(GetPixel(dc, 0, 0), mode == OPAQUE ? kPanel : kWhite);
        EXPECT_EQ(GetPixel(dc, size.cx - 1, size.cy - 1), mode == OPAQUE ? kPanel : kWhite);
        EXPECT_EQ(GetPixel(dc, size.cx, 0), kWhite);
        // The stem of the I is solid text colour.
        int blue = 0;
        for (int x = 0; x < size.cx; ++x) blue += GetPixel(dc, x, size.cy / 2) == kBlue;
        EXPECT_GE(blue, 1);
    }
    HDC dc = Canvas();
    // An unknown mode returns 0 and leaves the current one in place.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SetBkMode(nullptr, OPAQUE), 0);
    EXPECT_EQ(GetBkColor(nullptr), kInvalid);
}

TEST_F(TextTest, ExtTextOutFillsAndClipsToItsRectangle) {
    HDC dc = Canvas();
    SetBkColor(dc, kRed);
    const RECT fill{2, 2, 6, 4};
    // With ETO_OPAQUE and no characters the call is a plain rectangle fill in the background
    // colour.
    ASSERT_TRUE(ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr));
    EXPECT_EQ(Box(InkBox(dc, {0, 0, 200, 60}, kWhite)), Box(fill));

    HDC clipped = Canvas();
    SetBkColor(clipped, kPanel);
    const RECT clip{12, 12, 20, 18};
    // The clip rectangle lies inside the text's cell, which runs from 10 to 25 down, so the opaque
    // background covers all of it and nothing outside.
    ASSERT_TRUE(ExtTextOutW(clipped, 10, 10, ETO_CLIPPED, &clip, u"Wolf", 4, nullptr));
    EXPECT_EQ(Box(InkBox(clipped, {0, 0, 200, 60}, kWhite)), Box(clip));

    HDC spaced = Canvas();
    SetBkMode(spaced, TRANSPARENT);
    // Each entry is the advance to the next character, replacing the font's own: the glyphs start
    // at 0, 20 and 40.
    const int dx[] = {20, 20, 20};
    ASSERT_TRUE(ExtTextOutW(spaced, 0, 0, 0, nullptr, u"iii", 3, dx));
    // Three thin glyphs twenty pixels apart: ink in each stretch, none right after the first.
    EXPECT_LT(InkBox(spaced, {0, 0, 20, 60}, kWhite).right, 10);
    EXPECT_GT(InkBox(spaced, {20, 0, 40, 60}, kWhite).right, 20);
    EXPECT_GT(InkBox(spaced, {40, 0, 60, 60}, kWhite).right, 40);
    EXPECT_FALSE(ExtTextOutW(spaced, 0, 0, 0, nullptr, nullptr, 3, nullptr));
}

TEST_F(TextTest, TextOnTheScreenBlendsOnceWhereClipRectanglesOverlap) {
    // Anti-aliased edges blend with what is under them: drawing twice would darken them.
    HDC screen = device::CreateScreenDC({0, 0}, {{0, 0, 120, 40}, {30, 0, 200, 40}});
    HDC memory = Canvas(200, 40);
    // Both surfaces must start out white, or the blended edges would differ. The two clip
    // rectangles share the columns from 30 to 120, which the text runs into.
    PatBlt(screen, 0, 0, 200, 40, WHITENESS);
    SelectObject(screen, font_);
    for (HDC dc : {screen, memory}) {
        SetBkMode(dc, TRANSPARENT);
        ExtTextOutW(dc, 3, 3, 0, nullptr, u"Quillmere", 9, nullptr);
    }
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) ASSERT_EQ(ScreenAt(x, y), GetPixel(memory, x, y));
    }
}

}  // namespace
}  // namespace gyrola::test
