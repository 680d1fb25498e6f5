/*
 * Resolves handles to the pixel memory that drawing reads and writes. TargetOf picks the
 * framebuffer or the context's selected bitmap; SourceOf goes through it for contexts and also
 * takes bare bitmaps. The results point into live storage, so use them before that bitmap is
 * removed or its pixels are reallocated.
 */
#include "gdi/dc_target.h"

#include "core/device.h"
#include "gdi/gdi_state.h"

namespace gyrola::device {

DcObject* FindDc(HDC hdc) {
    return Gdi().objects.Get<DcObject>(hdc);
}

Target TargetOf(DcObject& dc) {
    Target target;
    target.origin = dc.origin;
    target.clip = dc.clip;
    if (dc.screen) {
        Screen& screen = Current().screen;
        target.pixels = screen.pixels.data();
        target.width = screen.width;
        target.height = screen.height;
        target.screen = &screen;
    } else if (auto* bitmap = Gdi().objects.Get<BitmapObject>(dc.bitmap)) {
        target.pixels = bitmap->pixels.data();
        target.width = bitmap->width;
        target.height = bitmap->height;
    } else {
        // With no bitmap behind the context, the empty clip leaves drawing no area to touch.
        target.clip = {};
    }
    return target;
}

std::optional<Source> SourceOf(HANDLE source) {
    HandleTable& objects = Gdi().objects;
    if (DcObject* dc = objects.Get<DcObject>(source)) {
        const Target target = TargetOf(*dc);
        return Source{target.View(), dc->origin};
    }
    if (const BitmapObject* bitmap = objects.Get<BitmapObject>(source)) {
        return Source{{bitmap->pixels.data(), bitmap->width, bitmap->height}, {0, 0}};
    }
    return std::nullopt;
}

std::vector<RECT> BitmapClip(const BitmapObject& bitmap) {
    return {RECT{0, 0, bitmap.width, bitmap.height}};
}

}  // namespace gyrola::device
