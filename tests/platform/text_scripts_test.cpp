// Text beyond the Latin alphabets: characters from fallback fonts, shaping, right-to-left
// order and colour emoji. Each check rests on a fact of the script (Unicode's presentation
// forms and canonical equivalents, where a letter must stand, which units form a cluster),
// not on the text code drawing the same input a second time.
#include <array>
#include <set>

#include "platform/gdi_test_util.h"

namespace gyrola::test {
namespace {

constexpr int kX = 10;  // where each text is drawn
constexpr int kY = 10;
constexpr int kCell = 15;  // the cell height of the player's font

class ScriptsTest : public GdiTest {
  protected:
    void SetUp() override {
        LOGFONTW lf{};
        lf.lfHeight = kCell;
        lf.lfWeight = FW_BOLD;
        font_ = CreateFontIndirectW(&lf);
    }

    // `text` drawn in `color` on white, the top-left of its cell at (kX, kY).
    HDC Draw(std::u16string_view text, COLORREF color = kBlack) {
        HDC dc = BitmapDc(kWidth, kHeight, kWhite);
        SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, color);
        EXPECT_TRUE(ExtTextOutW(dc, kX, kY, 0, nullptr, text.data(), static_cast<UINT>(text.size()),
                                nullptr));
        return dc;
    }

    SIZE Extent(std::u16string_view text) {
        HDC dc = BitmapDc(1, 1);
        SelectObject(dc, font_);
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
        DeleteDC(dc);
        return size;
    }

    // The partial width of each unit, and the fit, for `maxExtent`.
    std::pair<std::vector<int>, int> Partials(std::u16string_view text, int maxExtent) {
        HDC dc = BitmapDc(1, 1);
        SelectObject(dc, font_);
        std::vector<int> partial(text.size());
        SIZE size{};
        int fit = -1;
        EXPECT_TRUE(GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), maxExtent,
                                          &fit, partial.data(), &size));
        DeleteDC(dc);
        return {partial, fit};
    }

    // Every pixel of the canvas.
    static std::vector<COLORREF> Pixels(HDC dc) {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
        }
        return pixels;
    }

    // The smallest rectangle holding every pixel of `area` that is not white.
    static RECT InkBox(HDC dc, RECT area = {0, 0, kWidth, kHeight}) {
        RECT box{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (GetPixel(dc, x, y) == kWhite) continue;
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                       std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        }
        return box;
    }

    // The horizontal shifts at which `part`'s ink (all of its canvas's non-white pixels)
    // appears in `whole`, pixel for pixel.
    static std::vector<int> ShiftsOf(HDC part, HDC whole) {
        const RECT ink = InkBox(part);
        std::vector<int> shifts;
        for (int shift = -ink.left; shift + ink.right <= kWidth; ++shift) {
            bool same = true;
            for (int y = ink.top; y < ink.bottom && same; ++y) {
                for (int x = ink.left; x < ink.right && same; ++x) {
                    const COLORREF p = GetPixel(part, x, y);
                    same = p == kWhite || GetPixel(whole, x + shift, y) == p;
                }
            }
            if (same) shifts.push_back(shift);
        }
        return shifts;
    }

    static constexpr int kWidth = 220;
    static constexpr int kHeight = 36;
    HFONT font_ = nullptr;
};

bool IsDark(COLORREF p) {
    return GetRValue(p) < 128;
}

std::string Utf8(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

TEST_F(ScriptsTest, JapaneseDrawsItsOwnGlyphsInTheLineOfTheFace) {
    const std::u16string text = u"夜明けの港";
    HDC line = Draw(text);
    // The box the face draws for a character no installed font has (an unassigned one).
    HDC box = Draw(u"\u0378");
    const SIZE size = Extent(text);
    EXPECT_EQ(size.cy, kCell);
    const auto [partial, fit] = Partials(text, 10000);
    EXPECT_EQ(fit, 5);
    std::set<std::vector<COLORREF>> cells;
    int left = kX;
    for (int i = 0; i < 5; ++i) {
        const int right = kX + partial[i];
        EXPECT_GT(right - left, 8) << i;  // a full-width character, not a narrow box
        std::vector<COLORREF> cell;
        for (int y = kY; y < kY + kCell; ++y) {
            for (int x = left; x < right; ++x) cell.push_back(GetPixel(line, x, y));
        }
        cells.insert(cell);
        left = right;
    }
    EXPECT_EQ(cells.size(), 5u);  // five different glyphs, where boxes would all look alike
    EXPECT_TRUE(ShiftsOf(box, line).empty());
    // Ink stays in the line's cell.
    const RECT ink = InkBox(line);
    EXPECT_GE(ink.top, kY);
    EXPECT_LE(ink.bottom, kY + kCell);
}

TEST_F(ScriptsTest, HebrewReadsFromTheRightAndKeepsNumbersInOrder) {
    const std::u16string title = u"שלום עולם";
    HDC line = Draw(title);
    const LONG width = Extent(title).cx;
    // The first letter stands at the right end, the last (a final mem) at the left.
    EXPECT_EQ(ShiftsOf(Draw(u"ש"), line), std::vector<int>{width - Extent(u"ש").cx});
    EXPECT_EQ(ShiftsOf(Draw(u"ם"), line).front(), 0);  // it ends both words
    // A number in a right-to-left title still reads left to right: at the title's left end.
    const std::u16string dated = u"קיץ 2023";
    HDC withNumber = Draw(dated);
    EXPECT_EQ(ShiftsOf(Draw(u"2023"), withNumber), std::vector<int>{0});
    EXPECT_EQ(ShiftsOf(Draw(u"ק"), withNumber),
              std::vector<int>{Extent(dated).cx - Extent(u"ק").cx});
}

TEST_F(ScriptsTest, ArabicLettersJoinAndLamAlefIsOneLigature) {
    // Three behs take their initial, medial and final forms, which Unicode also encodes as
    // presentation forms; drawn apart they would be three isolated letters.
    const auto joined = Pixels(Draw(u"ببب"));
    EXPECT_EQ(joined, Pixels(Draw(u"\uFE91\uFE92\uFE90")));
    EXPECT_NE(joined, Pixels(Draw(u"\uFE8F\uFE8F\uFE8F")));
    // Lam and alef make the one ligature glyph, measured as one cluster.
    EXPECT_EQ(Pixels(Draw(u"لا")), Pixels(Draw(u"\uFEFB")));
    const auto [partial, fit] = Partials(u"لا", Extent(u"لا").cx - 1);
    EXPECT_EQ(partial[0], partial[1]);
    EXPECT_EQ(fit, 0);
}

TEST_F(ScriptsTest, CombiningMarksSitOnTheirLetter) {
    // e + U+0301 is canonically the same text as é.
    EXPECT_EQ(Pixels(Draw(u"e\u0301")), Pixels(Draw(u"\u00E9")));
    // A letter without a precomposed form: the acute lies over the q, in its advance.
    HDC marked = Draw(u"q\u0301");
    HDC plain = Draw(u"q");
    const LONG advance = Extent(u"q").cx;
    EXPECT_EQ(Extent(u"q\u0301").cx, advance);
    const RECT letter = InkBox(plain);
    int accent = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (GetPixel(marked, x, y) == GetPixel(plain, x, y)) continue;
            ++accent;
            EXPECT_LT(y, letter.top) << x << "," << y;
            EXPECT_GE(x, kX);
            EXPECT_LT(x, kX + advance);
        }
    }
    EXPECT_GT(accent, 2);
}

TEST_F(ScriptsTest, ThaiAndDevanagariDrawWithoutBoxes) {
    HDC box = Draw(u"\u0378");
    for (const std::u16string_view word : {u"สวัสดีชาวโลก", u"नमस्ते दुनिया", u"ภาษาไทย"}) {
        HDC line = Draw(word);
        const RECT ink = InkBox(line);
        EXPECT_LT(ink.left, ink.right) << Utf8(word);
        EXPECT_TRUE(ShiftsOf(box, line).empty()) << Utf8(word);
        // Marks above and below may reach out of the cell, by little.
        EXPECT_GE(ink.top, kY - 3);
        EXPECT_LE(ink.bottom, kY + kCell + 3);
        EXPECT_LE(ink.right, kX + Extent(word).cx);
    }
    // The vowel sign i is written after its consonant but shows before it: the consonant's
    // strokes are found moved right, where the sign makes room for itself.
    HDC ka = Draw(u"क");
    HDC ki = Draw(u"कि");
    int best = 0;
    int bestShift = 0;
    for (int shift = -4; shift <= 8; ++shift) {
        int overlap = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 4; x + 4 < kWidth; ++x) {
                overlap += IsDark(GetPixel(ka, x, y)) && IsDark(GetPixel(ki, x + shift, y));
            }
        }
        if (overlap > best) {
            best = overlap;
            bestShift = shift;
        }
    }
    EXPECT_GT(bestShift, 0);
}

TEST_F(ScriptsTest, EmojiDrawInTheirOwnColoursAndFillTheLine) {
    for (const COLORREF text : {kBlack, kBlue}) {
        HDC apple = Draw(u"\U0001F34E", text);
        int red = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const COLORREF p = GetPixel(apple, x, y);
                red += GetRValue(p) > 160 && GetGValue(p) < 90 && GetBValue(p) < 90;
            }
        }
        EXPECT_GT(red, 20) << text;
        const RECT ink = InkBox(apple);
        EXPECT_GE(ink.bottom - ink.top, kCell * 2 / 3);
        EXPECT_GE(ink.top, kY);
        EXPECT_LE(ink.bottom, kY + kCell);
    }
}

// With a monochrome font that has every emoji beside the colour one (as desktops have it), an
// emoji is drawn from the colour font whether or not U+FE0F asks for it, and a sequence (a
// family joined by U+200D, a skin tone, a flag) is one picture; U+FE0E asks for the text form.
// A colour font's picture keeps its own colours whatever the text colour is.
TEST_F(ScriptsTest, EmojiComeInColourWholeUnlessAskedForAsText) {
    const SIZE single = Extent(u"\U0001F600");
    for (const std::u16string_view emoji :
         {u"\U0001F600", u"\u2615", u"\U0001F468\u200D\U0001F469\u200D\U0001F467",
          u"\U0001F44D\U0001F3FD", u"\U0001F1EF\U0001F1F5"}) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(emoji).size()));
        const auto black = Pixels(Draw(emoji, kBlack));
        EXPECT_EQ(black, Pixels(Draw(emoji, kBlue))) << "the colour font's own colours";
        EXPECT_NE(black, Pixels(Draw(u" ")));
        EXPECT_LE(Extent(emoji).cx, single.cx + 2) << "one picture, not its parts";
    }
    const std::u16string_view text = u"\u2615\uFE0E";
    EXPECT_NE(Pixels(Draw(text, kBlack)), Pixels(Draw(text, kBlue))) << "drawn in the text colour";
}

// Marks above the line's cell (the hamza of alef, the two marks of Vietnamese capitals) are
// drawn where the rectangle given has room for them: in a list's row, clipped to the row.
TEST_F(ScriptsTest, MarksAboveTheCellAreDrawnInsideTheRow) {
    const RECT row = {0, kY - 2, kWidth, kY + kCell + 1};
    const auto inRow = [&](std::u16string_view text) {
        HDC dc = BitmapDc(kWidth, kHeight, kWhite);
        SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        EXPECT_TRUE(ExtTextOutW(dc, kX, kY, ETO_CLIPPED, &row, text.data(),
                                static_cast<UINT>(text.size()), nullptr));
        return dc;
    };
    struct Case {
        std::u16string_view marked;
        std::u16string_view bare;
    };
    for (const Case& c : {Case{u"أغنية", u"اغنية"}, Case{u"Ấn Độ", u"An Do"},
                          Case{u"A\u0302\u0301n \u0110o\u0323\u0302", u"An Do"}}) {
        SCOPED_TRACE(Utf8(c.marked));
        HDC marked = inRow(c.marked);
        const RECT bare = InkBox(inRow(c.bare));
        const RECT ink = InkBox(marked);
        EXPECT_LT(ink.top, bare.top - 1) << "the marks stand above the letters";
        EXPECT_GE(ink.top, row.top);
        int above = 0;
        for (int x = 0; x < kWidth; ++x) above += GetPixel(marked, x, kY - 1) != kWhite;
        EXPECT_GT(above, 0) << "and above the cell, inside the row";
    }
    // Decomposed Vietnamese is drawn as its composed form.
    EXPECT_EQ(Pixels(inRow(u"A\u0302\u0301n \u0110o\u0323\u0302")), Pixels(inRow(u"Ấn Độ")));
}

// A fallback font is drawn the size of the face: Thai consonants without ascender and the
// Japanese font's own Latin x as tall as the face's x, within a pixel.
TEST_F(ScriptsTest, FallbackScriptsHaveTheFacesXHeight) {
    const auto height = [&](std::u16string_view text) {
        const RECT ink = InkBox(Draw(text));
        return ink.bottom - ink.top;
    };
    const LONG x = height(u"x");
    for (const std::u16string_view other : {u"อ", u"ว", u"\uFF58"}) {
        EXPECT_NEAR(height(other), x, 1) << Utf8(other);
    }
}

// Korean copied from a Mac comes as loose jamo (NFD): it is drawn as the syllables of its
// composed form.
TEST_F(ScriptsTest, DecomposedKoreanDrawsAsItsSyllables) {
    const std::u16string composed = u"한국어";
    const std::u16string decomposed = u"\u1112\u1161\u11AB\u1100\u116E\u11A8\u110B\u1165";
    EXPECT_EQ(Pixels(Draw(decomposed)), Pixels(Draw(composed)));
    EXPECT_EQ(Extent(decomposed).cx, Extent(composed).cx);
}

// Scripts whose letters the face lacks, from the fonts the package recommends: no box.
TEST_F(ScriptsTest, UrduBengaliTamilAndEthiopicDrawWithoutBoxes) {
    HDC box = Draw(u"\u0378");
    for (const std::u16string_view title :
         {u"ہمارے گانے", u"আমার সোনার বাংলা", u"தமிழ் பாடல்", u"ሰላም ዓለም"}) {
        HDC line = Draw(title);
        EXPECT_LT(InkBox(line).left, InkBox(line).right) << Utf8(title);
        EXPECT_TRUE(ShiftsOf(box, line).empty()) << Utf8(title);
    }
}

TEST_F(ScriptsTest, MeasuringCutsOnlyBetweenClusters) {
    struct Case {
        std::u16string text;
        std::set<int> starts;  // the first unit of every cluster
    };
    const Case cases[] = {
        {u"ae\u0301b", {0, 1, 3}},
        {u"a\U0001F34Eb", {0, 1, 3}},
        {u"سلام لا", {0, 1, 3, 4, 5}},              // lam-alef in the middle and at the end
        {u"بِسْمِ", {0, 2, 4}},                        // each letter with its vowel mark
        {u"Track 夜に", {0, 1, 2, 3, 4, 5, 6, 7}},  // one unit, one cluster
    };
    for (const Case& c : cases) {
        const int length = static_cast<int>(c.text.size());
        const LONG width = Extent(c.text).cx;
        const auto [partial, all] = Partials(c.text, width);
        EXPECT_EQ(all, length) << Utf8(c.text);
        EXPECT_EQ(partial.back(), width) << Utf8(c.text);
        for (int i = 1; i < length; ++i) {
            if (!c.starts.count(i)) {
                EXPECT_EQ(partial[i], partial[i - 1]) << Utf8(c.text) << i;
            }
        }
        for (int max = -1; max <= width; ++max) {
            const int fit = Partials(c.text, max).second;
            EXPECT_TRUE(fit == length || c.starts.count(fit)) << Utf8(c.text) << " " << max;
            EXPECT_TRUE(fit == 0 || partial[fit - 1] <= max) << Utf8(c.text) << " " << max;
            EXPECT_TRUE(fit == length || partial[fit] > max) << Utf8(c.text) << " " << max;
        }
    }
}

TEST_F(ScriptsTest, AlignedLinesPlaceTheShapedWidth) {
    const RECT area{10, 4, 210, 30};
    for (const std::u16string_view text : {u"مرحبا بالعالم", u"夜の港へ", u"🌊 Sea"}) {
        const SIZE size = Extent(text);
        for (const UINT format : {UINT{DT_LEFT}, UINT{DT_CENTER}, UINT{DT_RIGHT}}) {
            HDC dc = BitmapDc(kWidth, kHeight, kWhite);
            SelectObject(dc, font_);
            SetBkColor(dc, kRed);  // the opaque cell shows where the line was placed
            RECT rect = area;
            DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, format);
            LONG left = area.left;
            if (format == DT_CENTER) left = area.left + (area.right - area.left - size.cx) / 2;
            if (format == DT_RIGHT) left = area.right - size.cx;
            EXPECT_EQ(GetPixel(dc, left, area.top), kRed) << Utf8(text) << format;
            EXPECT_EQ(GetPixel(dc, left - 1, area.top), kWhite) << Utf8(text) << format;
            EXPECT_EQ(GetPixel(dc, left + size.cx - 1, area.top), kRed) << Utf8(text) << format;
            EXPECT_EQ(GetPixel(dc, left + size.cx, area.top), kWhite) << Utf8(text) << format;
        }
    }
}

TEST_F(ScriptsTest, ExpandedTabsAndSpacingApplyToShapedText) {
    HDC dc = BitmapDc(kWidth, kHeight, kWhite);
    SelectObject(dc, font_);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    RECT rect{0, 0, 0, 0};
    DrawTextW(dc, u"夜\t>", -1, &rect, DT_CALCRECT | DT_EXPANDTABS);
    EXPECT_EQ(rect.right, 8 * tm.tmAveCharWidth + Extent(u">").cx);
    // ExtTextOutW's spacing gives each cluster the sum of its units' entries.
    const int dx[] = {30, 30, 5, 30};
    SetBkColor(dc, kRed);
    ASSERT_TRUE(ExtTextOutW(dc, 0, 0, 0, nullptr, u"夜e\u0301x", 4, dx));
    EXPECT_EQ(GetPixel(dc, 94, 2), kRed);
    EXPECT_EQ(GetPixel(dc, 95, 2), kWhite);
}

}  // namespace
}  // namespace gyrola::test
