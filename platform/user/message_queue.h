// The GUI thread's queue: posted messages, input and tasks. The one part of the window system
// that other threads touch, so everything in it is behind one mutex.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "win/user.h"

namespace gyrola::device {

/// GetMessageW's and PeekMessageW's window and message-range filter.
struct MessageFilter {
    HWND hwnd = nullptr;  // null: any; (HWND)-1: messages with no window only; else that window
    UINT min = 0;         // both 0: every message
    UINT max = 0;

    bool AcceptsMessage(UINT message) const;
    bool AcceptsWindow(HWND window) const;
    bool Accepts(const MSG& msg) const {
        return AcceptsMessage(msg.message) && AcceptsWindow(msg.hwnd);
    }
};

class MessageQueue {
  public:
    /// Messages may be posted to the window from now on.
    void AddWindow(HWND hwnd);
    /// The window is gone: refuses it from now on and drops what was queued for it.
    void RemoveWindow(HWND hwnd);

    /// Appends a posted message; false when it names a window that does not exist.
    bool Post(const MSG& msg);
    /// Appends input. A pen move following a pen move to the same window replaces it; an
    /// auto-repeat (a WM_KEYDOWN with bit 30 of lParam set) following a WM_KEYDOWN of the same
    /// key to the same window adds one to that message's repeat count (bits 0-15) instead.
    void PostInput(const MSG& msg);
    void PostTask(std::function<void()> task);
    void Quit(int exitCode);

    /// The tasks queued so far, removed from the queue.
    std::vector<std::function<void()>> TakeTasks();
    /// The first posted message, input message or quit request that passes the filter;
    /// removed from the queue when `remove` is set.
    std::optional<MSG> TakePosted(const MessageFilter& filter, bool remove);
    std::optional<MSG> TakeInput(const MessageFilter& filter, bool remove);
    std::optional<MSG> TakeQuit(const MessageFilter& filter, bool remove);

    /// The last pen position, for MSG.pt.
    POINT PenPoint() const;
    void SetPenPoint(POINT pt);

  private:
    mutable std::mutex mutex_;
    std::unordered_set<HWND> windows_;         // windows that accept messages
    std::deque<MSG> posted_;                   // PostMessageW, oldest first
    std::deque<MSG> input_;                    // pen and keys, oldest first
    std::deque<std::function<void()>> tasks_;  // PostTask, oldest first
    bool quit_ = false;                        // PostQuitMessage was called
    int quitCode_ = 0;                         // its exit code
    POINT pen_{};                              // last pen position on the screen
};

}  // namespace gyrola::device
