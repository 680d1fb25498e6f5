// Text colours and modes, measuring, and ExtTextOutW.
#include <utility>

#include "gdi/dc_target.h"
#include "gdi/text_run.h"

using namespace gyrola::device;

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;  // CLR_INVALID

// The text of a call with an explicit count; nothing for a null text with characters.
std::optional<std::u16string_view> TextOf(LPCWSTR text, int count) {
    if (count < 0 || (!text && count > 0)) return std::nullopt;
    return std::u16string_view(text ? text : u"", static_cast<std::size_t>(count));
}

}  // namespace

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DcObject* dc = FindDc(hdc);
    if (!dc) return kInvalidColor;
    return std::exchange(dc->bkColor, color & 0xFFFFFF);
}

COLORREF GetBkColor(HDC hdc) {
    const DcObject* dc = FindDc(hdc);
    return dc ? dc->bkColor : kInvalidColor;
}

int SetBkMode(HDC hdc, int mode) {
    DcObject* dc = FindDc(hdc);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    return std::exchange(dc->bkMode, mode);
}

int GetBkMode(HDC hdc) {
    const DcObject* dc = FindDc(hdc);
    return dc ? dc->bkMode : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DcObject* dc = FindDc(hdc);
    if (!dc) return kInvalidColor;
    return std::exchange(dc->textColor, color & 0xFFFFFF);
}

COLORREF GetTextColor(HDC hdc) {
    const DcObject* dc = FindDc(hdc);
    return dc ? dc->textColor : kInvalidColor;
}

// `partialWidths`, when given, must hold `count` entries: every one is filled, as Win32 asks
// of the caller. `fit` counts the characters whose cumulative width is at most `maxExtent`.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit,
                           LPINT partialWidths, LPSIZE size) {
    DcObject* dc = FindDc(hdc);
    const std::optional<std::u16string_view> view = TextOf(text, count);
    if (!dc || !view || !size) return FALSE;
    const std::optional<TextFonts> fonts = FontsOf(*dc);
    if (!fonts) return FALSE;
    const TextExtent extent = MeasureText(*fonts, *view, maxExtent, partialWidths);
    if (fit) *fit = extent.fit;
    *size = SIZE{ClampCoordinate(extent.width), fonts->face.metrics().height};
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
    return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

// The text's top-left corner is (x, y) (Win32's default TA_TOP | TA_LEFT alignment). The
// background fills the text's cell. Device: glyph parts reaching left or right of the cell are
// not drawn, so a text never paints beyond the width it measures; above and below, the glyphs
// are clipped to the rectangle with ETO_CLIPPED and else not at all, as Win32 does, so that a
// mark above or below the cell still shows.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
    DcObject* dc = FindDc(hdc);
    if (!dc || count > 0x7FFFFFFF) return FALSE;
    const std::optional<std::u16string_view> view = TextOf(text, static_cast<int>(count));
    if (!view) return FALSE;
    const Target target = TargetOf(*dc);
    const RECT box = rect ? ClampRect(*rect) : RECT{};
    if (rect && (options & ETO_OPAQUE)) FillPixels(target, box, SwapRedBlue(dc->bkColor));
    if (view->empty()) return TRUE;
    const std::optional<TextFonts> fonts = FontsOf(*dc);
    if (!fonts) return FALSE;

    const TextLine line = dx ? TextLine(*fonts, *view, std::span<const int>(dx, view->size()))
                             : TextLine(*fonts, *view);
    const bool clipped = rect && (options & ETO_CLIPPED);
    const RECT limit =
        clipped ? box
                : RECT{-kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit};
    const RECT cell =
        Intersect(RectFromSize(x, y, line.width(), fonts->face.metrics().height), limit);
    if (dc->bkMode == OPAQUE) FillPixels(target, cell, SwapRedBlue(dc->bkColor));
    const RECT ink = {cell.left, limit.top, cell.right, limit.bottom};
    line.Draw(target, {ClampCoordinate(x), ClampCoordinate(y)}, ink, dc->textColor);
    return TRUE;
}
