// State of the device's sound family, owned by the Device record.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "sound/library.h"

namespace gyrola::device {

class Device;

struct SoundState {
    explicit SoundState(Device& device) : device(device) {}
    ~SoundState() { Shutdown(); }
    SoundState(const SoundState&) = delete;
    SoundState& operator=(const SoundState&) = delete;

    /// Stops the library's thread and closes the output; the device calls it before it
    /// starts to take itself apart, so that no end callback runs during that.
    void Shutdown() {
        if (library) library->Stop();
        library.reset();
    }

    Device& device;
    std::atomic<int> error{0};                // FSOUND_GetError: the code of the last failure
    std::atomic<int> bufferMs{200};           // output buffering asked for before FSOUND_Init
    std::unique_ptr<sound::Library> library;  // set by a successful FSOUND_Init

    std::mutex hookMutex;   // the test hook below
    int failInits = 0;      // FSOUND_Init calls still to fail
    int failInitError = 0;  // with this code
};

}  // namespace gyrola::device
