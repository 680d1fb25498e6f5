// State of the device's gdi family, owned by the Device record: every drawing object behind a
// handle and the stock objects.
#pragma once

#include <array>

#include "gdi/objects.h"
#include "win/gdi.h"

namespace gyrola::device {

class Device;

struct GdiState {
    explicit GdiState(Device& device);
    ~GdiState();
    GdiState(const GdiState&) = delete;
    GdiState& operator=(const GdiState&) = delete;

    Device& device;
    HandleTable objects;
    std::array<HGDIOBJ, SYSTEM_FONT + 1> stock{};  // by GetStockObject index; null where none
    HGDIOBJ defaultBitmap = nullptr;  // the 1x1 monochrome bitmap of every fresh memory context
};

/// The gdi state of the booted device.
GdiState& Gdi();

}  // namespace gyrola::device
