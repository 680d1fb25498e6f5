/*
 * Checks pixel copies, brush fills, colour-keyed copies, polylines and single-pixel access by
 * drawing on tiny surfaces and comparing the outcome with rows of letters. In those rows a dot is
 * black, # is white, r is red and b is blue. Each test builds its own contexts, draws through the
 * GDI calls, then reads the surface back as a picture or pixel by pixel. Many cases hang over an
 * edge, so the expected rows show both what must land and what must stay untouched.
 */
#include "gdi/screen_dc.h"
#include "platform/gdi_test_util.h"

namespace gyrola::test {
namespace {

using Rows = std::vector<std::string>;

class BlitTest : public GdiTest {
  protected:
    // A 4x3 source: a red top row, then blue, then white.
    static HDC Stripes() {
        // One colour per row lets a picture tell which source rows arrived; columns show only by
        // their number. Right and bottom are exclusive, so {0, 1, 4, 2} is row 1 alone.
        HDC dc = BitmapDc(4, 3);
        Fill(dc, {0, 0, 4, 1}, kRed);
        Fill(dc, {0, 1, 4, 2}, kBlue);
        Fill(dc, {0, 2, 4, 3}, kWhite);
        return dc;
    }
};

TEST_F(BlitTest, BitBltCopiesBetweenMemoryContextsClippedAtBothEnds) {
    struct Case {
        int x, y, w, h, srcX, srcY;
        Rows expected;
    };
    // Clipping the target must move the source start with it. At (-2, -1) the first visible pixel
    // comes from source (2, 1), so two columns of blue and then white appear. With source (-1, -1)
    // and target (2, 2), source (0, 0) lands on (3, 3), and the 3x2 area has room for just two red
    // pixels.
    const Case cases[] = {
        {1, 1, 4, 3, 0, 0, {"......", ".rrrr.", ".bbbb.", ".####.", "......"}},
        {-2, -1, 4, 3, 0, 0, {"bb....", "##....", "......", "......", "......"}},  // off top-left
        {4, 3, 4, 3, 0, 0, {"......", "......", "......", "....rr", "....bb"}},  // off bottom-right
        {0, 0, 6, 5, 2, 1, {"bb....", "##....", "......", "......", "......"}},  // source runs out
        {2, 2, 3, 2, -1, -1, {"......", "......", "......", "...rr.", "......"}},  // source starts
                                                                                   // outside
        {0, 0, 4, 3, 9, 9, {"......", "......", "......", "......", "......"}},    // source all
                                                                                   // outside
    };
    for (const Case& c : cases) {
        HDC src = Stripes();
        HDC dst = BitmapDc(6, 5);
        // A copy that clips away to nothing, as from source (9, 9), still counts as success.
        EXPECT_TRUE(BitBlt(dst, c.x, c.y, c.w, c.h, src, c.srcX, c.srcY, SRCCOPY));
        EXPECT_EQ(Picture(dst, {0, 0, 6, 5}, kLegend), c.expected)
            << c.x << "," << c.y << " from " << c.srcX << "," << c.srcY;
    }
}

TEST_F(BlitTest, BitBltWithinOneBitmapIsSafeWhenTheAreasOverlap) {
    // Each row holds its x as a distinct colour; shifting by one either way keeps the order.
    for (const int shift : {1, -1}) {
        // The 6x6 block at (1, 1) has a margin of one pixel on each side, so both shifts stay
        // inside the bitmap and nothing is clipped.
        HDC dc = BitmapDc(8, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, RGB(x * 10, y * 10, 0));
        }
        // With shift 1 a plain ascending copy would write (2, 2) and later read it as the source
        // of (3, 3), giving 10 where 20 belongs. Shift -1 catches the same mistake in a descending
        // copy.
        EXPECT_TRUE(BitBlt(dc, 1 + shift, 1 + shift, 6, 6, dc, 1, 1, SRCCOPY));
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(GetPixel(dc, x + 1 + shift, y + 1 + shift),
                          RGB((x + 1) * 10, (y + 1) * 10, 0));
            }
        }
    }
}

TEST_F(BlitTest, BitBltMovesPixelsBetweenTheScreenAndMemory) {
    // The context's (0, 0) is screen (100, 50), while the clip rectangle is in screen coordinates.
    HDC screen = device::CreateScreenDC({100, 50}, {{100, 50, 110, 60}});
    HDC src = Stripes();
    const std::uint64_t generation = device().screen.generation;
    EXPECT_TRUE(BitBlt(screen, 8, 8, 4, 3, src, 0, 0, SRCCOPY));  // runs past the clip
    // The copy starts at screen (108, 58) and the clip ends before (110, 60), so a 2x2 corner of
    // the 4x3 source remains and its white row is cut.
    EXPECT_EQ(ScreenPicture({106, 56, 112, 61}, kLegend),
              (Rows{"......", "......", "..rr..", "..bb..", "......"}));
    EXPECT_GT(device().screen.generation, generation);

    // Reading takes the framebuffer as it is, inside the clip or not.
    HDC back = BitmapDc(4, 4, kWhite);
    // The target starts white, so the dots in the result prove that black screen pixels beyond the
    // clip were copied too.
    EXPECT_TRUE(BitBlt(back, 0, 0, 4, 4, screen, 8, 8, SRCCOPY));
    EXPECT_EQ(Picture(back, {0, 0, 4, 4}, kLegend), (Rows{"rr..", "bb..", "....", "...."}));
    device::DestroyScreenDC(screen);
}

TEST_F(BlitTest, FillRasterOperationsAndRefusedOnes) {
    HDC dc = BitmapDc(4, 1, kRed);
    HDC src = Stripes();
    EXPECT_TRUE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));  // needs no source
    EXPECT_TRUE(BitBlt(dc, 1, 0, 1, 1, src, 0, 0, WHITENESS));
    EXPECT_TRUE(PatBlt(dc, 2, 0, 1, 1, BLACKNESS));
    // Each refused call covers the whole row, so the picture below would show it if one painted
    // anyway; the last pixel must still be red.
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 1, src, 0, 0, 0x00EE0086));  // SRCPAINT: not supported
    EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(PatBlt(dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(Picture(dc, {0, 0, 4, 1}, kLegend), (Rows{".#.r"}));
}

TEST_F(BlitTest, PatBltAndFillRectPaintWithBrushes) {
    HDC dc = BitmapDc(6, 4);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    EXPECT_TRUE(PatBlt(dc, 1, 0, 2, 2, PATCOPY));
    // From (6, 4) the sizes -2 and -1 cover columns 4 and 5 of row 3.
    EXPECT_TRUE(PatBlt(dc, 6, 4, -2, -1, PATCOPY));  // negative sizes reach back
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 6, 4, PATCOPY));  // hollow: nothing
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(PatBlt(dc, 0, 3, 1, 1, PATCOPY));
    const RECT blue{3, 1, 5, 2};
    HBRUSH blueBrush = CreateSolidBrush(kBlue);
    // The brush passed in paints, not the white one selected at this point.
    EXPECT_EQ(FillRect(dc, &blue, blueBrush), 1);
    const RECT inverted{5, 2, 3, 1};
    EXPECT_EQ(FillRect(dc, &inverted, red), 1);  // an empty rectangle paints nothing
    EXPECT_EQ(FillRect(dc, nullptr, red), 0);
    EXPECT_EQ(Picture(dc, {0, 0, 6, 4}, kLegend), (Rows{".rr...", ".rrbb.", "......", "#...rr"}));
    SelectObject(dc, old);
}

TEST_F(BlitTest, TransparentImageSkipsTheKeyColour) {
    // A 3x2 picture with a magenta hole in its middle column.
    HDC src = BitmapDc(3, 2, kRed);
    Fill(src, {1, 0, 2, 2}, kMagenta);
    SetPixel(src, 2, 1, kBlue);

    struct Case {
        const char* what;
        // A plain HANDLE, since the call accepts a device context or a bitmap as its source.
        HANDLE source;
        int x, y, w, h, srcX, srcY, srcW, srcH;
        Rows expected;
    };
    // Stretching to 6 columns doubles each source column, and the 5-wide target cuts the last one:
    // red, red, hole, hole, red. Shrinking 3 columns to 1 takes column 0, which is red in both
    // rows; column 1 would leave white and column 2 would give blue below.
    const Case cases[] = {
        {"whole, from a context",
         src,
         1,
         1,
         3,
         2,
         0,
         0,
         3,
         2,
         {"#####", "#r#r#", "#r#b#", "#####"}},
        {"part of it", src, 0, 0, 2, 2, 1, 0, 2, 2, {"#r###", "#b###", "#####", "#####"}},
        {"off the left edge", src, -2, 2, 3, 2, 0, 0, 3, 2, {"#####", "#####", "r####", "b####"}},
        {"stretched twice as wide",
         src,
         0,
         0,
         6,
         2,
         0,
         0,
         3,
         2,
         {"rr##r", "rr##b", "#####", "#####"}},
        {"shrunk to one column of every other pixel",
         src,
         4,
         0,
         1,
         2,
         0,
         0,
         3,
         2,
         {"####r", "####r", "#####", "#####"}},
        {"source running off its bitmap",
         src,
         0,
         0,
         3,
         2,
         2,
         1,
         3,
         2,
         {"b####", "#####", "#####", "#####"}},
    };
    for (const Case& c : cases) {
        HDC dst = BitmapDc(5, 4, kWhite);
        EXPECT_TRUE(TransparentImage(dst, c.x, c.y, c.w, c.h, c.source, c.srcX, c.srcY, c.srcW,
                                     c.srcH, kMagenta));
        EXPECT_EQ(Picture(dst, {0, 0, 5, 4}, kLegend), c.expected) << c.what;
    }
    HDC dst = BitmapDc(5, 4, kWhite);
    // A missing source or target, an empty target size and a negative source size are each
    // refused.
    EXPECT_FALSE(TransparentImage(dst, 0, 0, 3, 2, nullptr, 0, 0, 3, 2, kMagenta));
    EXPECT_FALSE(TransparentImage(dst, 0, 0, 0, 2, src, 0, 0, 3, 2, kMagenta));
    EXPECT_FALSE(TransparentImage(dst, 0, 0, 3, 2, src, 0, 0, -3, 2, kMagenta));
    EXPECT_FALSE(TransparentImage(nullptr, 0, 0, 3, 2, src, 0, 0, 3, 2, kMagenta));
}

TEST_F(BlitTest, TransparentImageTakesABitmapHandleAsItsSource) {
    HDC paint = BitmapDc(1, 1);
    HBITMAP bitmap = CreateCompatibleBitmap(paint, 2, 1);
    HGDIOBJ old = SelectObject(paint, bitmap);
    SetPixel(paint, 0, 0, kWhite);
    SetPixel(paint, 1, 0, kRed);
    SelectObject(paint, old);  // the bitmap is selected nowhere now
    HDC dst = BitmapDc(2, 1, kBlue);
    // White is the key here, so the first pixel keeps the target's blue and only the red one is
    // copied.
    EXPECT_TRUE(TransparentImage(dst, 0, 0, 2, 1, bitmap, 0, 0, 2, 1, kWhite));
    EXPECT_EQ(Picture(dst, {0, 0, 2, 1}, kLegend), (Rows{"br"}));
}

TEST_F(BlitTest, PolylineDrawsWithThePenAndLeavesOutTheLastPoint) {
    // The cut-corner outline the play panel draws, scaled down.
    HDC dc = BitmapDc(9, 7, kWhite);
    // The outline repeats its first point because a polyline does not close itself. The omitted
    // end point (0, 2) is already drawn as the start.
    const POINT outline[] = {{0, 2}, {2, 0}, {6, 0}, {8, 2}, {8, 4},
                             {6, 6}, {2, 6}, {0, 4}, {0, 2}};
    EXPECT_TRUE(Polyline(dc, outline, 9));
    EXPECT_EQ(Picture(dc, {0, 0, 9, 7}, kLegend), (Rows{
                                                      "##.....##",
                                                      "#.#####.#",
                                                      ".#######.",
                                                      ".#######.",
                                                      ".#######.",
                                                      "#.#####.#",
                                                      "##.....##",
                                                  }));
    HDC open = BitmapDc(5, 2, kWhite);
    const POINT line[] = {{0, 0}, {4, 0}};
    SelectObject(open, GetStockObject(WHITE_PEN));
    // The pen selected last draws, so both lines below come out black.
    SelectObject(open, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(Polyline(open, line, 2));
    // The line's height at x is -1 + (x + 3) / 2. That is 0.5 at x 0 and 1 at x 1, both drawn on
    // row 1, while 1.5 at x 2 goes to row 2, below the bitmap. Pixel (4, 0) stays white as the
    // first line's omitted end.
    const POINT slope[] = {{-3, -1}, {7, 4}};  // runs in from outside, gentle slope
    EXPECT_TRUE(Polyline(open, slope, 2));
    EXPECT_EQ(Picture(open, {0, 0, 5, 2}, kLegend), (Rows{"....#", "..###"}));
    EXPECT_FALSE(Polyline(open, line, 1));
    EXPECT_FALSE(Polyline(open, nullptr, 2));
    // The ends lie 4,000,000,000 apart, more than a signed 32-bit int can hold.
    const POINT far[] = {{-2000000000, 1}, {2000000000, 1}};
    EXPECT_TRUE(Polyline(open, far, 2));  // refused quietly: no endless walk
}

TEST_F(BlitTest, PixelsOutsideTheSurfaceReadAsInvalid) {
    HDC dc = BitmapDc(2, 2, kRed);
    EXPECT_EQ(SetPixel(dc, 1, 1, kBlue), kBlue);
    EXPECT_EQ(GetPixel(dc, 1, 1), kBlue);
    // One step past the left, right and bottom edges, then the largest int, where adding 1 in a
    // bounds check would overflow.
    for (const POINT p : {POINT{-1, 0}, POINT{2, 0}, POINT{0, 2}, POINT{2147483647, 0}}) {
        EXPECT_EQ(GetPixel(dc, p.x, p.y), kInvalid);
        EXPECT_EQ(SetPixel(dc, p.x, p.y, kBlue), kInvalid);
    }
}

}  // namespace
}  // namespace gyrola::test
