// State of the device's kernel family, owned by the Device record.
#pragma once

namespace gyrola::device {

class Device;

struct KernelState {
    explicit KernelState(Device& device) : device(device) {}
    Device& device;
};

}  // namespace gyrola::device
