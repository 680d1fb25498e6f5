// The one device clock, in milliseconds since boot. Desktop: real time. Headless: virtual time
// that moves only when the device sleeps or idles, so every run is identical and fast.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace gyrola::device {

class Clock {
  public:
    enum class Mode { Real, Virtual };
    using Listener = std::function<void(std::uint64_t from, std::uint64_t to)>;
    using DeadlineSource = std::function<std::optional<std::uint64_t>()>;

    explicit Clock(Mode mode);

    Mode mode() const { return mode_; }
    bool IsVirtual() const { return mode_ == Mode::Virtual; }

    /// Milliseconds since boot. Safe from any thread.
    std::uint64_t Now() const;

    /// Real: blocks the calling thread. Virtual: advances the clock by `ms`.
    void Sleep(std::uint32_t ms);

    /// Virtual only: moves time forward to `t` (nothing when `t` is not later), then tells
    /// every advance listener, in the order they were added, on the calling thread.
    void AdvanceTo(std::uint64_t t);

    /// Listeners hear every advance of virtual time (the headless audio output renders there).
    int AddAdvanceListener(Listener listener);
    void RemoveAdvanceListener(int id);

    /// Deadline sources name device times at which something is due besides timers and input
    /// (the end of a playing stream); an idle device advances no further than the earliest.
    int AddDeadlineSource(DeadlineSource source);
    void RemoveDeadlineSource(int id);
    std::optional<std::uint64_t> NextDeadline() const;

  private:
    Mode mode_;
    std::uint64_t realStartNs_;
    std::atomic<std::uint64_t> virtualNow_{0};
    mutable std::mutex mutex_;
    int nextId_ = 1;
    std::map<int, Listener> listeners_;
    std::map<int, DeadlineSource> deadlines_;
};

}  // namespace gyrola::device
