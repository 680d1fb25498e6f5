// State of the device's gdi family, owned by the Device record: every drawing object behind a
// handle, the stock objects and the fonts opened so far.
#pragma once

#include <array>
#include <memory>

#include "gdi/object_table.h"
#include "win/gdi.h"

namespace gyrola::device {

class Device;
class FontCache;

struct GdiState {
    explicit GdiState(Device& device);
    ~GdiState();
    GdiState(const GdiState&) = delete;
    GdiState& operator=(const GdiState&) = delete;

    Device& device;
    HandleTable objects;
    std::array<HGDIOBJ, SYSTEM_FONT + 1> stock{};  // by GetStockObject index; null where none
    HGDIOBJ defaultBitmap = nullptr;   // the 1x1 monochrome bitmap of every fresh memory context
    std::unique_ptr<FontCache> fonts;  // FreeType and fontconfig, opened when text first needs them
};

/// The gdi state of the booted device.
GdiState& Gdi();

}  // namespace gyrola::device
