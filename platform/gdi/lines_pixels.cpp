// Lines and single pixels.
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

COLORREF GetPixel(HDC hdc, int x, int y) {
    DcObject* dc = FindDc(hdc);
    if (!dc) return kInvalidColor;
    x = ClampCoordinate(x);
    y = ClampCoordinate(y);
    const Target target = TargetOf(*dc);
    if (!IsVisible(target, x, y)) return kInvalidColor;
    return SwapRedBlue(target.Row(y + target.origin.y)[x + target.origin.x]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DcObject* dc = FindDc(hdc);
    if (!dc) return kInvalidColor;
    x = ClampCoordinate(x);
    y = ClampCoordinate(y);
    const Target target = TargetOf(*dc);
    if (!IsVisible(target, x, y)) return kInvalidColor;
    FillPixels(target, {x, y, x + 1, y + 1}, SwapRedBlue(color & 0xFFFFFF));
    return color & 0xFFFFFF;
}
