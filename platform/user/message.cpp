// Sending, posting and retrieving messages.
#include <algorithm>
#include <future>
#include <memory>

#include "kernel/instance.h"
#include "user/paint.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {

const HWND kNoWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// Runs the tasks queued so far; tasks they queue wait for the next retrieval.
void RunTasks(UserState& user) {
    for (auto& task : user.queue.TakeTasks()) task();
}

// The next message in Win32's order: tasks run first, then posted messages, input, the quit
// request, WM_PAINT for a window with an update region, and the lowest, a due WM_TIMER.
std::optional<MSG> Next(UserState& user, const MessageFilter& filter, bool remove) {
    RunTasks(user);
    const auto now = user.device.clock.Now();
    std::optional<MSG> msg = user.queue.TakePosted(filter, remove);
    if (!msg) msg = user.queue.TakeInput(filter, remove);
    if (!msg) msg = user.queue.TakeQuit(filter, remove);
    if (!msg) {
        if (HWND hwnd = WindowToPaint(user, filter)) {
            msg = MSG{hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(now), user.queue.PenPoint()};
        }
    }
    if (!msg) msg = user.timers.TakeDue(filter, now, user.queue.PenPoint(), remove);
    return msg;
}

bool ValidFilterWindow(const UserState& user, HWND hwnd) {
    return !hwnd || hwnd == kNoWindow || user.windows.Find(hwnd);
}

std::optional<std::uint64_t> Earliest(std::optional<std::uint64_t> a,
                                      std::optional<std::uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// SendMessageW from another thread: the call runs on the GUI thread, and this one waits.
LRESULT SendAcross(UserState& user, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto done = std::make_shared<std::promise<LRESULT>>();
    std::future<LRESULT> result = done->get_future();
    user.queue.PostTask([=] { done->set_value(SendMessageW(hwnd, msg, wParam, lParam)); });
    user.device.host->Wake();
    try {
        return result.get();
    } catch (const std::future_error&) {
        return 0;  // the device shut down before the call could run
    }
}

}  // namespace

}  // namespace gyrola::device

/// Calls the window's procedure and returns its result; 0 for an unknown window.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace gyrola::device;
    UserState& user = User();
    if (!OnGuiThread(user)) return SendAcross(user, hwnd, msg, wParam, lParam);
    const Window* w = user.windows.Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return w->proc(hwnd, msg, wParam, lParam);
}

/// Queues a message for the window from any thread; FALSE for an unknown window.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace gyrola::device;
    UserState& user = User();
    MSG m{hwnd,
          msg,
          wParam,
          lParam,
          static_cast<DWORD>(user.device.clock.Now()),
          user.queue.PenPoint()};
    if (!user.queue.Post(m)) {
        if (instance::IsRemote(hwnd)) return instance::RemotePostMessage(hwnd, msg, wParam, lParam);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!OnGuiThread(user)) user.device.host->Wake();
    return TRUE;
}

/// Waits for the next message that passes the filter; FALSE for WM_QUIT or the end of the run, -1
/// on bad arguments.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    using namespace gyrola::device;
    UserState& user = User();
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!ValidFilterWindow(user, hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    const MessageFilter filter{hwnd, filterMin, filterMax};
    for (;;) {
        if (auto next = Next(user, filter, true)) {
            *msg = *next;
            return msg->message != WM_QUIT;
        }
        if (!user.runOver) {
            Host& host = *user.device.host;
            host.Present();
            const auto deadline =
                Earliest(user.timers.NextDue(filter), user.device.clock.NextDeadline());
            user.runOver = !host.WaitForInput(deadline);
        }
        if (user.runOver) {
            // The host has no more input: the loop ends as if PostQuitMessage(0) was called.
            *msg = MSG{};
            msg->message = WM_QUIT;
            return FALSE;
        }
    }
}

/// The next message that passes the filter, if any, after the host delivers input that is due.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    using namespace gyrola::device;
    UserState& user = User();
    if (!msg || !ValidFilterWindow(user, hwnd)) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Input that is already due comes in first, so that a handler polling for the pen sees it.
    user.device.host->PollInput();
    if (auto next = Next(user, MessageFilter{hwnd, filterMin, filterMax}, removeMsg & PM_REMOVE)) {
        *msg = *next;
        return TRUE;
    }
    return FALSE;
}

/// Makes no WM_CHAR, since nothing on the device reads characters; returns FALSE.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

/// Delivers a retrieved message to its window's procedure, or a WM_TIMER to its timer procedure.
LRESULT DispatchMessageW(const MSG* msg) {
    using namespace gyrola::device;
    UserState& user = User();
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only the procedure of a live timer is called, never an address from a posted message.
        const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!user.timers.Calls(msg->hwnd, msg->wParam, proc)) return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(user.device.clock.Now()));
        return 0;
    }
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

/// Asks the message loop to end with this exit code.
void PostQuitMessage(int exitCode) {
    gyrola::device::User().queue.Quit(exitCode);
}
