/*
 * Holds timers in a flat list searched by window and id, and turns due ones into WM_TIMER
 * messages. Nothing here reads a clock: callers pass the time to Set and TakeDue, and both must
 * use the same one. NextDue reports when a message will be ready, and TakeDue builds it.
 */
#include "user/timer_table.h"

#include <algorithm>

namespace gyrola::device {

namespace {

// Shorter periods are raised to this, as on Win32.
constexpr UINT kMinimumPeriod = 10;
constexpr UINT kMaximumPeriod = 0x7FFFFFFF;

}  // namespace

UINT_PTR TimerTable::Set(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc, std::uint64_t now) {
    // A period of 0 becomes 10, so a timer is never due at the moment it is set.
    const UINT period = std::clamp(periodMs, kMinimumPeriod, kMaximumPeriod);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // Without a window, an id that matches no timer is ignored: Set(nullptr, 7) on a new table
    // returns 1, and the caller must use that id to kill the timer.
    if (it == timers_.end() && !hwnd) {
        // A new timer of the thread: an id no other thread timer uses.
        while (std::any_of(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return !t.hwnd && t.id == nextThreadId_; })) {
            ++nextThreadId_;
        }
        id = nextThreadId_++;
    }
    const Timer timer{hwnd, id, period, now + period, proc};
    if (it != timers_.end()) {
        *it = timer;
    } else {
        timers_.push_back(timer);
    }
    return id;
}

bool TimerTable::Kill(HWND hwnd, UINT_PTR id) {
    return std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

void TimerTable::KillWindow(HWND hwnd) {
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool TimerTable::Calls(HWND hwnd, UINT_PTR id, TIMERPROC proc) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return t.hwnd == hwnd && t.id == id && t.proc == proc;
    });
}

std::optional<MSG> TimerTable::TakeDue(const MessageFilter& filter, std::uint64_t now, POINT pen,
                                       bool remove) {
    if (!filter.AcceptsMessage(WM_TIMER)) return std::nullopt;
    Timer* earliest = nullptr;
    for (Timer& t : timers_) {
        // The strict comparison lets the timer stored first win a tie.
        if (t.due <= now && filter.AcceptsWindow(t.hwnd) && (!earliest || t.due < earliest->due)) {
            earliest = &t;
        }
    }
    if (!earliest) return std::nullopt;
    // Counting from now drops missed periods: with period 100 and due 1000, taking it at 1350
    // makes it due at 1450. A mere peek leaves it due.
    if (remove) earliest->due = now + earliest->period;
    MSG msg{};
    msg.hwnd = earliest->hwnd;
    msg.message = WM_TIMER;
    msg.wParam = earliest->id;
    msg.lParam = reinterpret_cast<LPARAM>(earliest->proc);
    msg.time = static_cast<DWORD>(now);
    msg.pt = pen;
    return msg;
}

std::optional<std::uint64_t> TimerTable::NextDue(const MessageFilter& filter) const {
    if (!filter.AcceptsMessage(WM_TIMER)) return std::nullopt;
    std::optional<std::uint64_t> next;
    for (const Timer& t : timers_) {
        if (filter.AcceptsWindow(t.hwnd) && (!next || t.due < *next)) next = t.due;
    }
    return next;
}

}  // namespace gyrola::device
