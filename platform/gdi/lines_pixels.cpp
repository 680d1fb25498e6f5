// Lines and single pixels.
#include <optional>
#include <utility>

#include "gdi/dc_target.h"
#include "gdi/gdi_state.h"

using namespace gyrola::device;

namespace {
constexpr COLORREF kInvalidColor = 0xFFFFFFFF;  // CLR_INVALID
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DcObject* dc = FindDc(hdc);
    if (!dc || !points || count < 2) return FALSE;
    const auto* pen = Gdi().objects.Get<PenObject>(dc->pen);
    if (!pen) return FALSE;
    const Target target = TargetOf(*dc);
    const std::uint32_t pixel = SwapRedBlue(pen->color);
    // Each segment leaves out its end point, which the next segment starts with; so only the
    // last point of the whole line is not drawn.
    for (int i = 0; i + 1 < count; ++i) DrawLinePixels(target, points[i], points[i + 1], pixel);
    return TRUE;
}

namespace {

// The target of `hdc` and its pixel at (x, y), when the context exists and the pixel is
// visible; coordinates are clamped as the drawing calls clamp them.
std::optional<std::pair<Target, POINT>> VisiblePixel(HDC hdc, int x, int y) {
    DcObject* dc = FindDc(hdc);
    if (!dc) return std::nullopt;
    x = ClampCoordinate(x);
    y = ClampCoordinate(y);
    Target target = TargetOf(*dc);
    if (!IsVisible(target, x, y)) return std::nullopt;
    return std::pair{target, POINT{x, y}};
}

}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
    const auto pixel = VisiblePixel(hdc, x, y);
    if (!pixel) return kInvalidColor;
    const auto& [target, at] = *pixel;
    return SwapRedBlue(target.Row(at.y + target.origin.y)[at.x + target.origin.x]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    const auto pixel = VisiblePixel(hdc, x, y);
    if (!pixel) return kInvalidColor;
    const auto& [target, at] = *pixel;
    FillPixels(target, {at.x, at.y, at.x + 1, at.y + 1}, SwapRedBlue(color & 0xFFFFFF));
    return color & 0xFFFFFF;
}
