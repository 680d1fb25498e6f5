// The drawing objects behind GDI handles and the table that hands out those handles.
// A handle carries its slot and the slot's generation, so a handle kept after DeleteObject or
// DeleteDC resolves to nothing instead of to whatever reuses the slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

using GdiObject = std::variant<std::monostate, DcObject, BitmapObject, BrushObject, PenObject,
                               FontObject, IconObject>;

class HandleTable {
  public:
    /// Stores `object` and returns its new handle; stock objects are never freed.
    void* Add(GdiObject object, bool stock = false);
    /// The live object of type T behind `handle`, or null (null, stale or another kind).
    template <typename T>
    T* Get(const void* handle) {
        Slot* slot = Find(handle);
        return slot ? std::get_if<T>(&slot->object) : nullptr;
    }
    /// Whether `handle` names a live stock object.
    bool IsStock(const void* handle);
    /// Frees the slot; false when the handle is not live or names a stock object.
    bool Remove(const void* handle);
    /// Live objects that are not stock objects.
    std::size_t LiveCount() const { return live_; }

    /// Calls `visit(object)` for every live object.
    template <typename Visit>
    void ForEach(Visit visit) {
        for (Slot& slot : slots_) {
            if (!std::holds_alternative<std::monostate>(slot.object)) visit(slot.object);
        }
    }

  private:
    struct Slot {
        std::uint32_t generation = 1;
        bool stock = false;
        GdiObject object;
    };
    static void* MakeHandle(std::size_t index, std::uint32_t generation);
    std::optional<std::size_t> IndexOf(const void* handle) const;
    Slot* Find(const void* handle);

    std::deque<Slot> slots_;  // a deque keeps references valid while objects are added
    std::vector<std::size_t> free_;
    std::size_t live_ = 0;
};

}  // namespace gyrola::device
