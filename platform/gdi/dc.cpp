// Device contexts: screen contexts for the window system, memory contexts, device caps.
#include <utility>

#include "core/device.h"
#include "gdi/dc_target.h"
#include "gdi/gdi_state.h"
#include "gdi/screen_dc.h"

namespace gyrola::device {

namespace {

// The clip list as disjoint rectangles inside the screen, so that no pixel is drawn twice
// (blended text would darken where two rectangles overlap).
std::vector<RECT> NormalizeClip(const std::vector<RECT>& rects) {
    const Screen& screen = Current().screen;
    const RECT bounds{0, 0, screen.width, screen.height};
    std::vector<RECT> out;
    for (const RECT& rect : rects) {
        // Each rectangle is cut by those already accepted, and only the remainder is added. With
        // (0,0,10,10) accepted, (5,0,15,10) leaves (10,0,15,10). A fully covered rectangle leaves
        // no pieces.
        std::vector<RECT> pieces{Intersect(rect, bounds)};
        if (IsEmpty(pieces[0])) continue;
        for (const RECT& have : out) {
            std::vector<RECT> rest;
            for (const RECT& piece : pieces) AppendDifference(piece, have, rest);
            pieces = std::move(rest);
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

// The defaults shared by screen and memory contexts. The stock objects must exist before the first
// context is made, because their handles are copied from the table here.
DcObject FreshDc() {
    GdiState& gdi = Gdi();
    DcObject dc;
    dc.brush = gdi.stock[WHITE_BRUSH];
    dc.pen = gdi.stock[BLACK_PEN];
    dc.font = gdi.stock[SYSTEM_FONT];
    return dc;
}

}  // namespace

// `clip` is in screen coordinates, not relative to `origin`, as it is cut to the screen's bounds.
HDC CreateScreenDC(POINT origin, std::vector<RECT> clip) {
    DcObject dc = FreshDc();
    dc.screen = true;
    dc.origin = origin;
    dc.clip = NormalizeClip(clip);
    return static_cast<HDC>(Gdi().objects.Add(std::move(dc)));
}

void SetScreenDCClip(HDC hdc, POINT origin, std::vector<RECT> clip) {
    DcObject* dc = FindDc(hdc);
    // A memory context is left alone, as its clip comes from its bitmap. For a screen context only
    // origin and clip change; its selected objects stay.
    if (!dc || !dc->screen) return;
    dc->origin = origin;
    dc->clip = NormalizeClip(clip);
}

bool DestroyScreenDC(HDC hdc) {
    const DcObject* dc = FindDc(hdc);
    if (!dc || !dc->screen) return false;
    return Gdi().objects.Remove(hdc);
}

}  // namespace gyrola::device

using namespace gyrola::device;

int GetDeviceCaps(HDC hdc, int index) {
    // The context is only checked for validity: a memory context reports the screen's values too.
    if (!FindDc(hdc)) return 0;
    const Screen& screen = Current().screen;
    switch (index) {
        case HORZRES:
            return screen.width;
        case VERTRES:
            return screen.height;
        case BITSPIXEL:
            return 32;
        default:
            return 0;
    }
}

HDC CreateCompatibleDC(HDC hdc) {
    // A null handle is accepted. Any other must be live, but nothing is copied from it into the
    // new context.
    if (hdc && !FindDc(hdc)) return nullptr;
    GdiState& gdi = Gdi();
    DcObject dc = FreshDc();
    dc.bitmap = gdi.defaultBitmap;
    // The clip must match the selected bitmap's size, since it bounds what is drawn. The default
    // bitmap has to be live by now, because the lookup result is dereferenced.
    dc.clip = BitmapClip(*gdi.objects.Get<BitmapObject>(gdi.defaultBitmap));
    return static_cast<HDC>(gdi.objects.Add(std::move(dc)));
}

BOOL DeleteDC(HDC hdc) {
    // Screen contexts go back through ReleaseDC/EndPaint, never through DeleteDC.
    const DcObject* dc = FindDc(hdc);
    if (!dc || dc->screen) return FALSE;
    return Gdi().objects.Remove(hdc) ? TRUE : FALSE;
}
