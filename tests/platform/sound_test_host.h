// A host for the sound library's tests, which is its own audio output. The output either
// follows the device's virtual clock, pulling the frames of each advance as the headless host
// does, or pulls on a thread of its own, as a sound card does on the desktop, or is written to
// ahead and plays on a thread of its own, as a sound server does; or the host has no audio
// output at all. It plays at a rate of its own unless asked for another, and keeps
// everything it pulled, so that a test can listen to it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/device.h"
#include "core/host.h"
#include "support/player_sound.h"

namespace gyrola::test {

class SoundTestHost final : public device::Host, public device::PushOutput {
  public:
    enum class Output { Clock, Thread, Server, None };
    /// What a server output cannot replace past the frame being heard.
    static constexpr int kServerReplaceMs = 200;

    /// `keep` false discards the sound, as the headless host does without a WAV file; `rate`
    /// is its own.
    SoundTestHost(device::Device& device, Output output, bool keep = true,
                  int rate = kPlayerMixRate)
        : device_(device), output_(output), keep_(keep), ownRate_(rate) {}
    ~SoundTestHost() override { Close(); }

    /// A factory for TestDevice; `host` (optional) receives the host it made.
    static device::ScopedDevice::HostFactory Make(Output output, SoundTestHost** host = nullptr,
                                                  bool keep = true, int rate = kPlayerMixRate) {
        return [output, host, keep, rate](device::Device& device) {
            auto made = std::make_unique<SoundTestHost>(device, output, keep, rate);
            if (host) *host = made.get();
            return made;
        };
    }

    bool WaitForInput(std::optional<std::uint64_t>) override { return false; }
    void PollInput() override {}
    void Wake() override {}
    void Present() override {}
    device::AudioOutput* Audio() override { return output_ == Output::None ? nullptr : this; }

    PullModel pullModel() const override {
        if (output_ == Output::Server) return PullModel::Push;
        return output_ == Output::Clock ? PullModel::Clock : PullModel::Callback;
    }

    std::optional<device::AudioSpec> Open(const device::AudioSpec& wanted,
                                          device::AudioPull pull) override {
        ++opens_;
        open_ = true;
        spec_ = wanted;
        if (spec_.rate == 0) spec_.rate = ownRate_;
        pull_ = std::move(pull);
        if (output_ == Output::Clock) {
            listener_ = device_.clock.AddAdvanceListener(
                [this](std::uint64_t from, std::uint64_t to) { Render(from, to); });
        } else {
            stop_ = false;
            if (output_ == Output::Server) {
                std::lock_guard lock(mutex_);
                server_.clear();
                played_ = 0;
                spec_.bufferFrames = spec_.rate * kServerReplaceMs / 1000;
            }
            thread_ = std::thread([this] { output_ == Output::Server ? RunServer() : RunCard(); });
        }
        return spec_;
    }

    // The server's side: what it holds, by frame of this opening.
    void Write(std::int64_t at, std::span<const std::int16_t> samples) override {
        std::lock_guard lock(mutex_);
        ++writes_;
        if (at < played_) ++lateWrites_;
        const auto from = 2 * static_cast<std::size_t>(at);
        if (server_.size() < from + samples.size()) server_.resize(from + samples.size());
        std::copy(samples.begin(), samples.end(), server_.begin() + static_cast<long>(from));
    }
    std::int64_t Played() override {
        std::lock_guard lock(mutex_);
        return played_;
    }
    std::int64_t Replaceable() override {
        std::lock_guard lock(mutex_);
        return played_ + spec_.bufferFrames;
    }

    void Close() override {
        open_ = false;
        if (listener_) device_.clock.RemoveAdvanceListener(listener_);
        listener_ = 0;
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
    }

    const device::AudioSpec& spec() const { return spec_; }
    /// Opens so far, and whether the output is open now.
    int opens() const { return opens_; }
    bool isOpen() const { return open_; }

    /// A server output's writes so far, those that came after the frame they began at was
    /// heard, and the frames where it ran dry.
    int writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    int lateWrites() const {
        std::lock_guard lock(mutex_);
        return lateWrites_;
    }
    std::vector<std::size_t> dry() const {
        std::lock_guard lock(mutex_);
        return dry_;
    }

    /// Everything pulled so far, interleaved stereo.
    std::vector<std::int16_t> heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    std::size_t heardFrames() const {
        std::lock_guard lock(mutex_);
        return heard_.size() / 2;
    }

  private:
    void Pull(int frames) {
        if (buffer_.size() < 2 * static_cast<std::size_t>(frames)) buffer_.resize(2 * frames);
        pull_(buffer_.data(), frames);
        if (!keep_) return;
        std::lock_guard lock(mutex_);
        heard_.insert(heard_.end(), buffer_.begin(), buffer_.begin() + 2 * frames);
    }

    void Render(std::uint64_t from, std::uint64_t to) {
        std::uint64_t frames =
            device::FramesAt(to, spec_.rate) - device::FramesAt(from, spec_.rate);
        while (frames > 0) {
            const int n = static_cast<int>(std::min<std::uint64_t>(frames, 4096));
            Pull(n);
            frames -= static_cast<std::uint64_t>(n);
        }
    }

    // A card that plays one device buffer per period, four times faster than real time.
    void RunCard() {
        const auto period = std::chrono::microseconds(
            static_cast<std::int64_t>(spec_.bufferFrames) * 1'000'000 / spec_.rate / 4);
        while (!stop_) {
            Pull(spec_.bufferFrames);
            std::this_thread::sleep_for(period);
        }
    }

    // A server that plays what it holds at most as fast as real time (the library wakes by
    // the clock to write more), a millisecond at a time, and stands when it has nothing left.
    void RunServer() {
        const std::int64_t tick = spec_.rate / 1000;
        bool dry = true;
        while (!stop_) {
            {
                std::lock_guard lock(mutex_);
                const std::int64_t held = static_cast<std::int64_t>(server_.size() / 2) - played_;
                const std::int64_t n = std::min(tick, std::max<std::int64_t>(0, held));
                if (n == 0 && !dry) dry_.push_back(heard_.size() / 2);
                dry = n == 0;
                const auto from = server_.begin() + 2 * played_;
                if (keep_) heard_.insert(heard_.end(), from, from + 2 * n);
                played_ += n;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    device::Device& device_;
    Output output_;
    bool keep_;
    int ownRate_;
    std::vector<std::int16_t> buffer_;  // one pull, on the pulling thread
    device::AudioSpec spec_;
    device::AudioPull pull_;
    int listener_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> opens_{0};
    std::atomic<bool> open_{false};
    mutable std::mutex mutex_;
    std::vector<std::int16_t> heard_;
    std::vector<std::int16_t> server_;  // a server output's, by frame since it opened
    std::int64_t played_ = 0;           // frames of it heard
    int writes_ = 0;
    int lateWrites_ = 0;
    std::vector<std::size_t> dry_;  // the heard frames where it ran dry
};

}  // namespace gyrola::test
