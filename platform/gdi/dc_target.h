// Device contexts resolved for the calls that draw: a handle to its painter target, a bitmap
// or memory context to the pixels it holds.
#pragma once

#include <optional>

#include "gdi/objects.h"
#include "gdi/painter.h"

namespace gyrola::device {

/// The live context behind `hdc`, or null.
DcObject* FindDc(HDC hdc);

/// Where `dc` draws: the framebuffer through its clip list, or its selected bitmap.
Target TargetOf(DcObject& dc);

/// Pixels to copy from, and the surface position of the source's (0, 0).
struct Source {
    PixelView pixels;
    POINT origin{0, 0};
};

/// The pixels behind a context (its bitmap or the framebuffer) or behind a bitmap handle;
/// nothing for any other handle.
std::optional<Source> SourceOf(HANDLE source);

/// The clip list of a memory context holding `bitmap`: its whole surface.
std::vector<RECT> BitmapClip(const BitmapObject& bitmap);

}  // namespace gyrola::device
