/*
 * Exercises device contexts and GDI handles through the Win32 calls: how live objects are counted,
 * what bad handles return, what may be selected where, and how screen contexts place and clip
 * drawing. Memory contexts draw into their selected bitmap, while those from CreateScreenDC draw
 * into the device's screen, whose generation number rises when its pixels are painted. A bitmap
 * created by a program sits in one context at a time and cannot be deleted while selected, so it
 * must be selected out, or its context deleted, first. Memory contexts end with DeleteDC, screen
 * contexts with DestroyScreenDC.
 */
#include "gdi/inspect.h"
#include "gdi/screen_dc.h"
#include "platform/gdi_test_util.h"

namespace gyrola::test {
namespace {

using device::CreateScreenDC;
using device::DestroyScreenDC;
using device::LiveGdiObjects;
using device::SetScreenDCClip;

class DcTest : public GdiTest {};

TEST_F(DcTest, LiveObjectsCountCreationsAndReleasesButNotStockObjects) {
    // Later counts are compared with this one, so objects that were alive before the test do not
    // matter.
    const std::size_t before = LiveGdiObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    HBRUSH brush = CreateSolidBrush(kRed);
    HDC screen = CreateScreenDC({0, 0}, {{0, 0, 240, 320}});
    // The four are two contexts, one bitmap and one brush.
    EXPECT_EQ(LiveGdiObjects(), before + 4);
    GetStockObject(WHITE_BRUSH);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // ignored
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DestroyScreenDC(screen));
    EXPECT_EQ(LiveGdiObjects(), before);
}

TEST_F(DcTest, StaleNullAndWrongKindHandlesDoNothing) {
    HDC dc = BitmapDc(4, 4, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    ASSERT_TRUE(DeleteDC(dc));
    HDC reused = BitmapDc(4, 4, kRed);  // may take the freed slot: the old handle stays dead
    RECT r{0, 0, 4, 4};
    // Four kinds of bad handle: a deleted context, null, a live object of another kind, and a
    // made-up number. The failure value depends on the call: 0, FALSE, kInvalid or nullptr.
    for (HDC bad : {dc, static_cast<HDC>(nullptr), reinterpret_cast<HDC>(brush),
                    reinterpret_cast<HDC>(std::uintptr_t{1})}) {
        EXPECT_EQ(FillRect(bad, &r, brush), 0);
        EXPECT_FALSE(PatBlt(bad, 0, 0, 4, 4, PATCOPY));
        EXPECT_FALSE(BitBlt(bad, 0, 0, 4, 4, reused, 0, 0, SRCCOPY));
        // The bad handle is now the source; a good destination does not rescue the call.
        EXPECT_FALSE(BitBlt(reused, 0, 0, 4, 4, bad, 0, 0, SRCCOPY));
        EXPECT_EQ(GetPixel(bad, 0, 0), kInvalid);
        EXPECT_EQ(SetPixel(bad, 0, 0, kBlue), kInvalid);
        EXPECT_EQ(SelectObject(bad, brush), nullptr);
        EXPECT_FALSE(DeleteDC(bad));
        EXPECT_EQ(GetDeviceCaps(bad, HORZRES), 0);
    }
    // A null reference context is accepted elsewhere in these tests, but a deleted one is not.
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
    EXPECT_EQ(FillRect(reused, &r, reinterpret_cast<HBRUSH>(reused)), 0);
    EXPECT_EQ(SelectObject(reused, nullptr), nullptr);
    EXPECT_EQ(SelectObject(reused, reused), nullptr);
    // Still the red it was made with, so none of the blue fills through bad handles landed here,
    // even if this context took over the freed slot.
    EXPECT_EQ(GetPixel(reused, 1, 1), kRed);
}

TEST_F(DcTest, AFreshMemoryContextHoldsTheSharedMonochromeBitmap) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(a);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 3, 2);
    // Selecting a bitmap is how the test gets hold of the default one, since the call returns what
    // was selected before.
    HGDIOBJ defaultA = SelectObject(a, bitmap);
    ASSERT_NE(defaultA, nullptr);
    // Both contexts held this bitmap from their creation, so the rule of one context per bitmap
    // does not bind it.
    EXPECT_EQ(SelectObject(b, defaultA), defaultA);  // the same stock bitmap in both
    BITMAP info{};
    ASSERT_EQ(GetObjectW(defaultA, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_TRUE(PatBlt(b, -5, -5, 50, 50, WHITENESS));  // harmless
    EXPECT_TRUE(DeleteObject(defaultA));                // stock: ignored, stays usable
    EXPECT_EQ(SelectObject(a, defaultA), bitmap);
}

TEST_F(DcTest, SelectObjectReturnsThePreviousObjectOfThatKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    HBRUSH blue = CreateSolidBrush(kBlue);
    // A fresh context starts with the white brush, and below with the black pen.
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, blue), red);
    // The pen comes back although a brush was selected last: each kind of object has its own place
    // in the context.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    HBITMAP first = CreateCompatibleBitmap(dc, 2, 2);
    HBITMAP second = CreateCompatibleBitmap(dc, 2, 2);
    HGDIOBJ original = SelectObject(dc, first);
    EXPECT_EQ(SelectObject(dc, second), first);
    // Selecting the bitmap again into the context that holds it succeeds and returns the bitmap
    // itself.
    EXPECT_EQ(SelectObject(dc, second), second);  // already there
    EXPECT_EQ(SelectObject(dc, original), second);
}

TEST_F(DcTest, ABitmapLivesInOneContextAndNeverInAScreenContext) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HDC screen = CreateScreenDC({0, 0}, {{0, 0, 240, 320}});
    HBITMAP bitmap = CreateCompatibleBitmap(a, 2, 2);
    ASSERT_NE(SelectObject(a, bitmap), nullptr);
    // Null is the refusal here: the bitmap is still selected in a.
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
    ASSERT_TRUE(DeleteDC(a));  // releases the bitmap
    EXPECT_NE(SelectObject(b, bitmap), nullptr);
}

TEST_F(DcTest, DeletingASelectedObjectFailsUntilItIsSelectedOut) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);  // still intact
    // Putting the old objects back releases the bitmap and the brush, so the same deletions now
    // succeed.
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldBrush);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));  // once only
    EXPECT_FALSE(DeleteObject(dc));     // contexts go through DeleteDC
}

TEST_F(DcTest, BitmapsAndCapsDescribeThemselves) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 95, 55);
    BITMAP info{};
    // A null buffer asks for the size needed; one byte less than that, below, fails with 0.
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectW(bitmap, sizeof info - 1, &info), 0);
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 95);
    EXPECT_EQ(info.bmHeight, 55);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // At 32 bits a pixel takes 4 bytes, so a row of 95 is 380 bytes.
    EXPECT_EQ(info.bmWidthBytes, 95 * 4);
    EXPECT_EQ(GetObjectW(nullptr, sizeof info, &info), 0);
    // The clip is empty, yet the caps still report the full 240 by 320 screen.
    HDC screen = CreateScreenDC({10, 10}, {});
    for (HDC each : {dc, screen}) {
        EXPECT_EQ(GetDeviceCaps(each, HORZRES), 240);
        EXPECT_EQ(GetDeviceCaps(each, VERTRES), 320);
        EXPECT_EQ(GetDeviceCaps(each, BITSPIXEL), 32);
    }
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 5), nullptr);
    // Ten billion pixels of 4 bytes would overflow a 32-bit size; the call must return null.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 100000), nullptr);
    // A zero size gives the 1x1 monochrome bitmap, as Win32 does.
    ASSERT_EQ(GetObjectW(CreateCompatibleBitmap(dc, 0, 5), sizeof info, &info),
              static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
}

TEST_F(DcTest, ScreenContextsDrawOnlyInsideTheirClipAtTheirOrigin) {
    // The origin is screen (2, 1), and the clip rectangles are in screen coordinates with right
    // and bottom excluded: {2, 1, 6, 3} covers columns 2 to 5 of rows 1 and 2.
    HDC dc = CreateScreenDC({2, 1}, {{2, 1, 6, 3}, {4, 3, 8, 5}});
    const std::uint64_t generation = device().screen.generation;
    // This is in the context's coordinates, so it covers screen x from -8 to 52 and y from -9 to
    // 51. That is more than the picture below, so the clip alone shapes the result.
    RECT all{-10, -10, 50, 50};
    HBRUSH brush = CreateSolidBrush(kWhite);
    FillRect(dc, &all, brush);
    EXPECT_EQ(ScreenPicture({0, 0, 9, 6}, kLegend), (std::vector<std::string>{
                                                        ".........",
                                                        "..####...",
                                                        "..####...",
                                                        "....####.",
                                                        "....####.",
                                                        ".........",
                                                    }));
    EXPECT_GT(device().screen.generation, generation);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);    // screen (2, 1)
    // Context (0, 2) is screen (2, 3): the first rectangle ends above row 3 and the second starts
    // at column 4.
    EXPECT_EQ(GetPixel(dc, 0, 2), kInvalid);  // outside the clip
    EXPECT_EQ(SetPixel(dc, 0, 2, kRed), kInvalid);

    // Replaces both origin and clip, leaving a single drawable pixel at screen (0, 0).
    SetScreenDCClip(dc, {0, 0}, {{0, 0, 1, 1}});
    FillRect(dc, &all, CreateSolidBrush(kRed));
    EXPECT_EQ(ScreenAt(0, 0), kRed);
    EXPECT_EQ(ScreenAt(1, 0), kBlack);
    // White from the first fill: a new clip does not erase what was drawn under the old one.
    EXPECT_EQ(ScreenAt(2, 1), kWhite);
    EXPECT_FALSE(DeleteDC(dc));  // released through the window system only
    EXPECT_TRUE(DestroyScreenDC(dc));
    EXPECT_FALSE(DestroyScreenDC(dc));
    EXPECT_FALSE(DestroyScreenDC(CreateCompatibleDC(nullptr)));
}

TEST_F(DcTest, AContextWithNothingVisibleNeverTouchesTheScreen) {
    HDC hidden = CreateScreenDC({0, 0}, {});
    // Neither rectangle meets the 240 by 320 screen: one starts at column 300, the other ends just
    // before (0, 0).
    HDC offscreen = CreateScreenDC({0, 0}, {{300, 0, 400, 10}, {-20, -20, 0, 0}});
    HDC memory = BitmapDc(8, 8);
    const std::uint64_t generation = device().screen.generation;
    for (HDC dc : {hidden, offscreen}) {
        // Drawing that is clipped away completely still reports success.
        EXPECT_TRUE(PatBlt(dc, 0, 0, 240, 320, WHITENESS));
        EXPECT_TRUE(BitBlt(dc, 0, 0, 8, 8, memory, 0, 0, SRCCOPY));
    }
    // Painting a memory bitmap must not raise the screen's generation either.
    EXPECT_TRUE(PatBlt(memory, 0, 0, 8, 8, WHITENESS));
    EXPECT_EQ(device().screen.generation, generation);
    EXPECT_EQ(ScreenAt(0, 0), kBlack);
}

}  // namespace
}  // namespace gyrola::test
