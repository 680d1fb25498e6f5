// A headless host that counts the sound frames it renders: the length the WAV output would
// have, without writing hours of sound to a file.
#pragma once

#include <cstdint>
#include <memory>

#include "host/headless/headless_host.h"

namespace gyrola::soak {

class CountingHost final : public device::Host, public device::AudioOutput {
  public:
    explicit CountingHost(device::Device& device);

    /// Frames pulled from the sound library since its output opened, and at what rate.
    std::uint64_t frames() const { return frames_; }
    int rate() const { return rate_; }
    /// Device time when the output opened.
    std::uint64_t openedAt() const { return openedAt_; }

    bool WaitForInput(std::optional<std::uint64_t> deadline) override {
        return inner_->WaitForInput(deadline);
    }
    void PollInput() override { inner_->PollInput(); }
    void Wake() override { inner_->Wake(); }
    void Present() override { inner_->Present(); }
    device::AudioOutput* Audio() override { return this; }

    PullModel pullModel() const override { return inner_->Audio()->pullModel(); }
    std::optional<device::AudioSpec> Open(const device::AudioSpec& wanted,
                                          device::AudioPull pull) override;
    void Close() override { inner_->Audio()->Close(); }

  private:
    device::Clock& clock_;
    std::unique_ptr<device::HeadlessHost> inner_;
    std::uint64_t frames_ = 0;
    int rate_ = 0;
    std::uint64_t openedAt_ = 0;
};

}  // namespace gyrola::soak
