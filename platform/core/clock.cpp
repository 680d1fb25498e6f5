/*
 * Tells device time from the steady clock or from a counter that moves only through AdvanceTo.
 * Sleeping in virtual mode advances that counter and runs the listeners on the calling thread. One
 * mutex guards both registries, but callbacks run on copies outside it, since it is not recursive
 * and a callback may call back into the clock.
 */
#include "core/clock.h"

#include <chrono>
#include <thread>
#include <vector>

namespace gyrola::device {

namespace {
std::uint64_t SteadyNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}
}  // namespace

Clock::Clock(Mode mode) : mode_(mode), realStartNs_(SteadyNs()) {}

std::uint64_t Clock::Now() const {
    if (mode_ == Mode::Virtual) return virtualNow_.load();
    return (SteadyNs() - realStartNs_) / 1'000'000;
}

void Clock::Sleep(std::uint32_t ms) {
    if (mode_ == Mode::Real) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    AdvanceTo(Now() + ms);
}

void Clock::AdvanceTo(std::uint64_t t) {
    if (mode_ != Mode::Virtual) return;
    const std::uint64_t from = virtualNow_.load();
    if (t <= from) return;
    // Time moves before the listeners run, so Now() inside a listener already gives `t`.
    virtualNow_.store(t);
    // Copy so that a listener may add or remove listeners while it runs.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, listener] : listeners_) listeners.push_back(listener);
    }
    // A listener removed during this round is still called, because the round works from the copy.
    for (auto& listener : listeners) listener(from, t);
}

int Clock::AddAdvanceListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_.emplace(nextId_, std::move(listener));
    // Both registries draw on one counter, so an id is never shared between a listener and a
    // deadline source.
    return nextId_++;
}

void Clock::RemoveAdvanceListener(int id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

int Clock::AddDeadlineSource(DeadlineSource source) {
    std::lock_guard lock(mutex_);
    deadlines_.emplace(nextId_, std::move(source));
    return nextId_++;
}

void Clock::RemoveDeadlineSource(int id) {
    std::lock_guard lock(mutex_);
    deadlines_.erase(id);
}

std::optional<std::uint64_t> Clock::NextDeadline() const {
    std::vector<DeadlineSource> sources;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, source] : deadlines_) sources.push_back(source);
    }
    std::optional<std::uint64_t> earliest;
    for (auto& source : sources) {
        // Sources with nothing due are skipped: answers of 500, none and 300 give 300.
        if (auto t = source(); t && (!earliest || *t < *earliest)) earliest = t;
    }
    return earliest;
}

}  // namespace gyrola::device
