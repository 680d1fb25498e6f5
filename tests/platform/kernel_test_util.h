// Helpers for the kernel tests: a device on a host that records what the kernel asks of it,
// and quick ways to lay out files in its storage folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/device.h"
#include "core/host.h"
#include "kernel/kernel_state.h"
#include "support/test_device.h"

namespace gyrola::test {

// A host without display or input that counts the calls the kernel makes.
class RecordingHost final : public device::Host {
  public:
    bool WaitForInput(std::optional<std::uint64_t>) override { return false; }
    void PollInput() override {}
    void Wake() override {}
    void Present() override { ++presents; }
    void KeepAwake() override { ++keepAwakes; }
    void Raise() override { ++raises; }

    int presents = 0;
    int keepAwakes = 0;
    int raises = 0;
};

// A fresh device per test, with temporary storage and config folders.
class KernelTest : public ::testing::Test {
  protected:
    explicit KernelTest(const std::function<void(device::Options&)>& adjust = {})
        : device_(adjust, [this](device::Device&) {
              auto host = std::make_unique<RecordingHost>();
              host_ = host.get();
              return host;
          }) {}

    device::Device& device() { return device_.device(); }
    device::KernelState& kernel() { return *device().kernel; }
    RecordingHost& host() { return *host_; }
    const std::filesystem::path& storage() const { return device_.storage(); }
    const std::filesystem::path& config() const { return device_.config(); }

    /// Writes `content` to `relative` below the storage folder, making its folders.
    std::filesystem::path MakeFile(const std::filesystem::path& relative,
                                   const std::string& content = {}) {
        const std::filesystem::path path = storage() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path MakeFolder(const std::filesystem::path& relative) {
        const std::filesystem::path path = storage() / relative;
        std::filesystem::create_directories(path);
        return path;
    }

  private:
    RecordingHost* host_ = nullptr;
    TestDevice device_;
};

}  // namespace gyrola::test
