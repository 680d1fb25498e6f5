// Block transfers: copies between contexts, pattern fills and copies with a key colour.
#include "gdi/dc_target.h"
#include "gdi/gdi_state.h"

using namespace gyrola::device;

namespace {

// The colour a fill raster operation paints with; nothing for a hollow brush.
std::optional<std::uint32_t> FillColor(DcObject& dc, DWORD rop) {
    // BLACKNESS and WHITENESS return before the brush lookup, so they work whatever brush is
    // selected.
    switch (rop) {
        case BLACKNESS:
            return 0x000000u;
        case WHITENESS:
            return 0xFFFFFFu;
        default:
            break;
    }
    const auto* brush = Gdi().objects.Get<BrushObject>(dc.brush);
    if (!brush || !brush->color) return std::nullopt;
    // A COLORREF has red in its low byte and the pixels have it in the third, so 0x0000FF becomes
    // 0xFF0000.
    return SwapRedBlue(*brush->color);
}

bool IsFillRop(DWORD rop) {
    return rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS;
}

}  // namespace

// Raster operations beyond SRCCOPY, PATCOPY, BLACKNESS and WHITENESS are refused (FALSE).
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    DcObject* dc = FindDc(dst);
    if (!dc) return FALSE;
    // Fills never read the source, so `src` may be null or invalid for them. This has to come
    // before the source is checked.
    if (IsFillRop(rop)) return PatBlt(dst, x, y, width, height, rop);
    if (rop != SRCCOPY) return FALSE;
    const std::optional<Source> source = SourceOf(src);
    // SourceOf also accepts a bare bitmap handle; the FindDc test limits BitBlt to contexts.
    if (!source || !FindDc(src)) return FALSE;
    if (width <= 0 || height <= 0) return TRUE;
    // The source position is moved by the source context's origin. The sum is made in 64 bits, so
    // it cannot overflow before it is clamped back to a coordinate.
    CopyPixels(TargetOf(*dc), RectFromSize(x, y, width, height), source->pixels,
               {ClampCoordinate(std::int64_t{srcX} + source->origin.x),
                ClampCoordinate(std::int64_t{srcY} + source->origin.y)});
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DcObject* dc = FindDc(hdc);
    if (!dc || !IsFillRop(rop)) return FALSE;
    // A negative width or height extends the rectangle the other way, as Win32 does.
    RECT rect = RectFromSize(x, y, width, height);
    if (width < 0) std::swap(rect.left, rect.right);
    if (height < 0) std::swap(rect.top, rect.bottom);
    // A hollow brush yields no colour: nothing is painted, yet the call succeeds.
    if (const std::optional<std::uint32_t> color = FillColor(*dc, rop)) {
        FillPixels(TargetOf(*dc), rect, *color);
    }
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DcObject* dc = FindDc(hdc);
    const auto* object = Gdi().objects.Get<BrushObject>(brush);
    if (!dc || !rect || !object) return 0;
    // Here too a hollow brush counts as success and returns 1; only a bad context, rectangle or
    // brush returns 0.
    if (object->color) FillPixels(TargetOf(*dc), ClampRect(*rect), SwapRedBlue(*object->color));
    return 1;
}

BOOL TransparentImage(HDC dst, int dstX, int dstY, int dstWidth, int dstHeight, HANDLE src,
                      int srcX, int srcY, int srcWidth, int srcHeight, COLORREF transparent) {
    DcObject* dc = FindDc(dst);
    const std::optional<Source> source = SourceOf(src);
    if (!dc || !source) return FALSE;
    // Empty or negative sizes fail here, whereas BitBlt reports success for them.
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
    // Unlike BitBlt, the source may be a bitmap handle as well as a context. The key loses its top
    // byte and has red and blue swapped, to match the 0x00RRGGBB pixels.
    CopyKeyedPixels(TargetOf(*dc), RectFromSize(dstX, dstY, dstWidth, dstHeight), source->pixels,
                    RectFromSize(std::int64_t{srcX} + source->origin.x,
                                 std::int64_t{srcY} + source->origin.y, srcWidth, srcHeight),
                    SwapRedBlue(transparent & 0xFFFFFF));
    return TRUE;
}
