/*
 * Checks loading bitmaps and icons from a resource table that the fixture hands to the device
 * through its options. A test looks a resource up by name or number, then judges the outcome by
 * its pixels, by the last error or by the count of live GDI objects. Pixels() turns a bitmap into
 * rows of letters by selecting it into a memory context of its own.
 */
#include "win/resource.h"
#include "gdi/inspect.h"
#include "platform/bmp_writer.h"
#include "platform/gdi_test_util.h"
#include "win/kernel.h"

namespace gyrola::test {
namespace {

using device::Resource;
using device::ResourceType;

// A 2x2 bitmap: magenta and red on top, blue and white below.
const std::vector<std::byte> kCorner =
    BmpWriter::Palette({2, 2}, {0xFF00FF, 0xFF0000, 0x0000FF, 0xFFFFFF}, {0, 1, 2, 3});
const std::vector<std::byte> kIcon = BmpWriter::Rgb({1, 1}, {0x00FF00});
// Stays below kCorner, since objects here are initialised in the order they are written and this
// one copies its first 20 bytes.
const std::vector<std::byte> kBroken(kCorner.begin(), kCorner.begin() + 20);

const Resource kResources[] = {
    {ResourceType::Bitmap, u"IDB_BACK", 0, kCorner},
    {ResourceType::Bitmap, u"", 7, kCorner},
    {ResourceType::Bitmap, u"IDB_BROKEN", 0, kBroken},
    {ResourceType::Icon, u"", 101, kIcon},
};

class ResourceTest : public GdiTest {
  protected:
    ResourceTest() : GdiTest([](device::Options& o) { o.resources = kResources; }) {}

    // The pixels of a bitmap, read through a memory context.
    static std::vector<std::string> Pixels(HBITMAP bitmap) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        std::vector<std::string> rows = Picture(dc, {0, 0, info.bmWidth, info.bmHeight}, kLegend);
        // The bitmap leaves the context before the context goes, so the caller can still delete
        // it.
        SelectObject(dc, old);
        DeleteDC(dc);
        return rows;
    }
};

TEST_F(ResourceTest, BitmapsAreFoundByNameInAnyCaseAndByNumber) {
    for (LPCWSTR name : {u"IDB_BACK", u"idb_Back", MAKEINTRESOURCE(7), u"#7"}) {
        HBITMAP bitmap = LoadBitmapW(nullptr, name);
        ASSERT_NE(bitmap, nullptr);
        // Palette indexes 0 and 1 make the top row, magenta then red; 2 and 3 make the lower one.
        EXPECT_EQ(Pixels(bitmap), (std::vector<std::string>{"mr", "b#"}));
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmBitsPixel, 32);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(ResourceTest, MissingAndBrokenResourcesGiveNull) {
    struct Case {
        LPCWSTR name;
        DWORD error;
    };
    for (const Case c :
         {Case{u"IDB_NONE", ERROR_RESOURCE_NAME_NOT_FOUND},
          Case{MAKEINTRESOURCE(8), ERROR_RESOURCE_NAME_NOT_FOUND},
          Case{MAKEINTRESOURCE(101), ERROR_RESOURCE_NAME_NOT_FOUND},  // an icon
          Case{u"#x7", ERROR_RESOURCE_NAME_NOT_FOUND}, Case{nullptr, ERROR_RESOURCE_NAME_NOT_FOUND},
          Case{u"IDB_BROKEN", ERROR_INVALID_DATA}}) {
        // Several cases in a row expect the same error, so a value left by the last one could pass
        // for a new one.
        SetLastError(0);
        EXPECT_EQ(LoadBitmapW(nullptr, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(LoadIconW(nullptr, u"IDB_BACK"), nullptr);
}

TEST_F(ResourceTest, IconsAreLoadedShownAndDestroyedOnce) {
    const std::size_t before = device::LiveGdiObjects();
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCE(101));
    ASSERT_NE(icon, nullptr);
    const device::Image* image = device::IconImage(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels, (std::vector<std::uint32_t>{0x00FF00}));
    EXPECT_EQ(device::LiveGdiObjects(), before + 1);
    // DeleteObject refuses an icon and leaves it alive, so the first DestroyIcon succeeds and the
    // second finds nothing.
    EXPECT_FALSE(DeleteObject(icon));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(device::IconImage(icon), nullptr);
    EXPECT_EQ(device::LiveGdiObjects(), before);
}

TEST_F(ResourceTest, ALoadedBitmapDrawsWithItsKeyColourLeftOut) {
    HBITMAP corner = LoadBitmapW(nullptr, u"IDB_BACK");
    HDC back = BitmapDc(3, 2, kBlack);
    // Drawn at x 1: the source's magenta corner is skipped, so the black under it stays and the
    // top row reads black, black, red.
    EXPECT_TRUE(TransparentImage(back, 1, 0, 2, 2, corner, 0, 0, 2, 2, kMagenta));
    EXPECT_EQ(Picture(back, {0, 0, 3, 2}, kLegend), (std::vector<std::string>{"..r", ".b#"}));
}

}  // namespace
}  // namespace gyrola::test
