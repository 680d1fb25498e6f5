// Drawing objects: selection into contexts, deletion, stock objects, bitmaps and brushes.
#include <cstring>

#include "gdi/dc_target.h"
#include "gdi/gdi_state.h"

namespace gyrola::device {

namespace {

// Bitmaps larger than this many pixels are refused rather than allocated.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 26;

// Whether any context has `object` selected.
bool IsSelected(HGDIOBJ object) {
    // Contexts hold plain handles and objects do not count their users, so the answer comes from a
    // walk over the whole table.
    bool selected = false;
    Gdi().objects.ForEach([&](GdiObject& o) {
        if (const auto* dc = std::get_if<DcObject>(&o)) {
            selected = selected || dc->bitmap == object || dc->brush == object ||
                       dc->pen == object || dc->font == object;
        }
    });
    return selected;
}

// Selects a bitmap into a memory context; a bitmap lives in one context at a time.
HGDIOBJ SelectBitmap(DcObject& dc, HGDIOBJ bitmap, const BitmapObject& object) {
    GdiState& gdi = Gdi();
    if (dc.screen) return nullptr;
    // Selecting the context's own bitmap again must pass, although IsSelected would find this very
    // context; the default bitmap is exempt because fresh memory contexts share it.
    if (bitmap != dc.bitmap && bitmap != gdi.defaultBitmap && IsSelected(bitmap)) return nullptr;
    HGDIOBJ previous = dc.bitmap;
    dc.bitmap = bitmap;
    // The clip is in surface coordinates, so it has to change together with the surface it
    // describes.
    dc.clip = BitmapClip(object);
    return previous;
}

}  // namespace

}  // namespace gyrola::device

using namespace gyrola::device;

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DcObject* dc = FindDc(hdc);
    if (!dc) return nullptr;
    HandleTable& objects = Gdi().objects;
    // A null or stale handle fails every Get here and ends in the null return, as do contexts and
    // icons. Bitmaps leave early because they need the one-context check and a new clip; brushes,
    // pens and fonts only swap a handle and may sit in several contexts at once.
    if (const auto* bitmap = objects.Get<BitmapObject>(object)) {
        return SelectBitmap(*dc, object, *bitmap);
    }
    HGDIOBJ* slot = nullptr;
    if (objects.Get<BrushObject>(object)) {
        slot = &dc->brush;
    } else if (objects.Get<PenObject>(object)) {
        slot = &dc->pen;
    } else if (objects.Get<FontObject>(object)) {
        slot = &dc->font;
    } else {
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    *slot = object;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    HandleTable& objects = Gdi().objects;
    if (objects.IsStock(object)) return TRUE;  // stock objects are never deleted
    if (!objects.Get<BitmapObject>(object) && !objects.Get<BrushObject>(object) &&
        !objects.Get<PenObject>(object) && !objects.Get<FontObject>(object)) {
        return FALSE;
    }
    // Removing a selected object would leave its context with a handle that no longer resolves, so
    // the caller has to select something else first.
    if (IsSelected(object)) return FALSE;
    return objects.Remove(object) ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int index) {
    const auto& stock = Gdi().stock;
    // The sign is tested before the cast, which would turn -1 into a huge index. An index in range
    // that GdiState never filled gives null as well.
    if (index < 0 || static_cast<std::size_t>(index) >= stock.size()) return nullptr;
    return stock[static_cast<std::size_t>(index)];
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    HandleTable& objects = Gdi().objects;
    if (const auto* bitmap = objects.Get<BitmapObject>(object)) {
        if (!buffer) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP info{};
        info.bmWidth = bitmap->width;
        info.bmHeight = bitmap->height;
        // Rows are padded to whole 16-bit words: 1 pixel at 1 bit gives 16 / 16 * 2 = 2 bytes, 3
        // pixels at 32 bits give 111 / 16 * 2 = 12.
        info.bmWidthBytes = (bitmap->width * bitmap->bitsPixel + 15) / 16 * 2;
        info.bmPlanes = 1;
        info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPixel);
        std::memcpy(buffer, &info, sizeof info);
        return sizeof(BITMAP);
    }
    if (const auto* font = objects.Get<FontObject>(object)) {
        if (!buffer) return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
        std::memcpy(buffer, &font->logfont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    return 0;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    // Always 32 bits per pixel: unlike Win32, a memory context holding its default monochrome
    // bitmap does not make the new bitmap monochrome.
    if (hdc && !FindDc(hdc)) return nullptr;
    if (width < 0 || height < 0) return nullptr;
    // This handle is a stock object, so a later DeleteObject on it reports success and frees
    // nothing.
    if (width == 0 || height == 0) return static_cast<HBITMAP>(Gdi().defaultBitmap);
    // The product is taken in 64 bits so that it cannot wrap; 8192 x 8192 is exactly the limit and
    // still passes.
    if (std::int64_t{width} * height > kMaxBitmapPixels) return nullptr;
    BitmapObject bitmap{width, height, 32,
                        std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
    return static_cast<HBITMAP>(Gdi().objects.Add(std::move(bitmap)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(Gdi().objects.Add(BrushObject{color & 0xFFFFFF}));
}
