// A fresh headless device for one test, with its own temporary storage and config folders.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "core/device.h"
#include "support/temp_dir.h"

namespace gyrola::test {

class TestDevice {
  public:
    /// `adjust` may change the options (screen size, resources, ...) before boot. Storage,
    /// config and runtime folders default to fresh temporary folders; the single-instance
    /// server is off unless `adjust` turns it on.
    /// `makeHost` replaces the headless host (a test's own fake host, say).
    explicit TestDevice(const std::function<void(device::Options&)>& adjust = {},
                        device::ScopedDevice::HostFactory makeHost = {});

    device::Device& device() { return scoped_->device(); }
    const std::filesystem::path& storage() const { return storage_.path(); }
    const std::filesystem::path& config() const { return config_.path(); }
    const std::filesystem::path& runtime() const { return runtime_.path(); }

  private:
    TempDir storage_;
    TempDir config_;
    TempDir runtime_;
    std::optional<device::ScopedDevice> scoped_;
};

}  // namespace gyrola::test
