// State of the device's user family, owned by the Device record.
#pragma once

namespace gyrola::device {

class Device;

struct UserState {
    explicit UserState(Device& device) : device(device) {}
    Device& device;
};

}  // namespace gyrola::device
