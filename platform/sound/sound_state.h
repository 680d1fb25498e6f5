// State of the device's sound family, owned by the Device record.
#pragma once

namespace gyrola::device {

class Device;

struct SoundState {
    explicit SoundState(Device& device) : device(device) {}
    Device& device;
};

}  // namespace gyrola::device
