// SetTimer's timers. A due timer yields one WM_TIMER however many periods have passed, and
// is next due one period after that message was taken.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "user/message_queue.h"
#include "win/user.h"

namespace gyrola::device {

class TimerTable {
  public:
    /// Starts a timer, or restarts the window's timer of the same id; returns its id.
    /// A timer without a window gets a fresh id unless `id` names one of its kind.
    UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC proc, std::uint64_t now);
    bool Kill(HWND hwnd, UINT_PTR id);
    void KillWindow(HWND hwnd);
    /// Whether a live timer of this window and id calls `proc`.
    bool Calls(HWND hwnd, UINT_PTR id, TIMERPROC proc) const;

    /// The WM_TIMER of the earliest due timer that passes the filter. Taking it (`remove`)
    /// makes the timer due again one period from `now`. `pen` becomes the message's point.
    std::optional<MSG> TakeDue(const MessageFilter& filter, std::uint64_t now, POINT pen,
                               bool remove);
    /// When the next timer that passes the filter is due.
    std::optional<std::uint64_t> NextDue(const MessageFilter& filter) const;

  private:
    struct Timer {
        HWND hwnd;          // null for a timer of the thread
        UINT_PTR id;        // the caller's id, or the one handed out
        UINT period;        // milliseconds
        std::uint64_t due;  // device time of the next WM_TIMER
        TIMERPROC proc;     // called by DispatchMessageW instead of the window procedure
    };
    std::vector<Timer> timers_;
    UINT_PTR nextThreadId_ = 1;
};

}  // namespace gyrola::device
