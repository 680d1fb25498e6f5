// State of the device's gdi family, owned by the Device record.
#pragma once

namespace gyrola::device {

class Device;

struct GdiState {
    explicit GdiState(Device& device) : device(device) {}
    Device& device;
};

}  // namespace gyrola::device
