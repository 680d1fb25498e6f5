// The drawing objects behind GDI handles: contexts, bitmaps, brushes, pens, fonts and icons.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/image.h"
#include "win/gdi.h"
#include "win/types.h"

namespace gyrola::device {

class RealizedFont;

struct BitmapObject {
    int width = 0;
    int height = 0;
    int bitsPixel = 32;                 // 1 only for the stock 1x1 bitmap of memory contexts
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major, pitch == width
};

struct BrushObject {
    std::optional<COLORREF> color;  // empty: the hollow brush, which paints nothing
};

struct PenObject {
    COLORREF color = 0;  // always one pixel wide
};

struct FontObject {
    LOGFONTW logfont{};
    RealizedFont* realized = nullptr;  // sized face, made on first use
};

struct DcObject {
    bool screen = false;          // draws into the framebuffer, else into its bitmap
    POINT origin{0, 0};           // surface position of the context's (0, 0)
    std::vector<RECT> clip;       // disjoint rectangles in surface coordinates
    HGDIOBJ bitmap = nullptr;     // memory contexts only
    HGDIOBJ brush = nullptr;      // for PatBlt
    HGDIOBJ pen = nullptr;        // for Polyline
    HGDIOBJ font = nullptr;       // for text
    COLORREF bkColor = 0xFFFFFF;  // text background
    COLORREF textColor = 0;       // text foreground
    int bkMode = OPAQUE;          // OPAQUE fills each text's cell box with bkColor
};

struct IconObject {
    Image image;
};

using GdiObject =
    std::variant<DcObject, BitmapObject, BrushObject, PenObject, FontObject, IconObject>;

}  // namespace gyrola::device
