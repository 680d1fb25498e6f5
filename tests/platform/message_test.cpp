// Message retrieval order, the idle wait, filters, and posting from other threads.
#include <thread>

#include "core/input.h"
#include "platform/user_fixture.h"

namespace gyrola::test {
namespace {

using Trace = std::vector<std::tuple<HWND, UINT, How>>;
constexpr UINT kPrivate = WM_APP + 1;

class MessageTest : public UserTest {};

// Set up in nearly the reverse of the expected order (timer, pen, post), so the trace shows that
// the kind of message decides, not its age.
TEST_F(MessageTest, PostedThenInputThenPaintThenOneTimer) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 100, 100});
    SetTimer(w, 7, 10, nullptr);
    device::input::Pen(WM_LBUTTONDOWN, 5, 5);
    PostMessageW(w, kPrivate, 0, 0);
    log_.seen.clear();
    Advance(55);  // five periods pass before the loop runs
    // The timer has a period of 10 and 55 have passed, yet one WM_TIMER comes out: missed periods
    // are merged. The erase is marked Sent because it does not pass through the queue; it arrives
    // while the paint is being handled.
    EXPECT_EQ(log_.Trace(), (Trace{{w, kPrivate, How::Queued},
                                   {w, WM_LBUTTONDOWN, How::Queued},
                                   {w, WM_PAINT, How::Queued},
                                   {w, WM_ERASEBKGND, How::Sent},
                                   {w, WM_TIMER, How::Queued}}));
}

TEST_F(MessageTest, MessagePostedBeforeTheLoopComesBeforeTheFirstPaint) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 240, 320});
    PostMessageW(w, kPrivate, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, kPrivate);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, w);
}

TEST_F(MessageTest, QuitComesAfterQueuedMessagesButBeforePaintAndTimers) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 50, 50});
    SetTimer(w, 1, 10, nullptr);
    // Makes the timer due before the loop starts, so the quit has both a waiting paint and a
    // waiting timer to beat.
    device().clock.AdvanceTo(20);
    // The quit is asked for before the post but retrieved after it, so it cannot be an ordinary
    // entry in the queue.
    PostQuitMessage(3);
    PostMessageW(w, kPrivate, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, kPrivate);
    // GetMessageW returns zero for WM_QUIT but still fills in the message, which is how the exit
    // code 3 reaches the caller.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // Taken once; then the paint and the timer are still there.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
}

TEST_F(MessageTest, IdleLoopPresentsThenWaitsForTheEarliestDeadline) {
    // Created without WS_VISIBLE, so no paint is pending and the loop goes idle at once.
    const HWND w = Create(0, {0, 0, 10, 10});
    SetTimer(w, 1, 300, nullptr);
    // This source answers 120 however late it is, so it has to be removed once the clock gets
    // there. Left in place, it would remain the earliest deadline and the loop would not move on
    // to the timer at 300.
    const int source =
        device().clock.AddDeadlineSource([] { return std::optional<std::uint64_t>(120); });
    MSG msg;
    // The idle wait goes to the stream's deadline first; nothing is due there, so it waits again.
    device().clock.AddAdvanceListener([&](std::uint64_t, std::uint64_t to) {
        if (to >= 120) device().clock.RemoveDeadlineSource(source);
    });
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(device().clock.Now(), 300u);
    // Waits are given as absolute device times: the second is 300, not the 180 still to go. The
    // screen is presented once before each of them.
    EXPECT_EQ(host().waits, (std::vector<std::optional<std::uint64_t>>{120, 300}));
    EXPECT_EQ(host().presents, 2);
}

TEST_F(MessageTest, RunEndsWhenTheHostHasNoMoreInput) {
    bool delivered = false;
    // The scripted step runs when the loop waits for input. A message posted to no window is
    // enough to end that wait.
    host().script.push_back([&] { delivered = PostMessageW(nullptr, kPrivate, 0, 0); });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_TRUE(delivered);
    EXPECT_EQ(msg.message, kPrivate);
    EXPECT_EQ(msg.hwnd, nullptr);
    // A leftover value, to show that the end of input writes an exit code of 0 itself.
    msg.wParam = 99;
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));  // and it stays over
    // One wait ran the script and one found no more input. The last GetMessageW call did not wait
    // again.
    EXPECT_EQ(host().waits.size(), 2u);
}

TEST_F(MessageTest, PeekHonoursWindowAndRangeFiltersAndRemoval) {
    const HWND a = Create(0, {0, 0, 10, 10});
    const HWND b = Create(0, {0, 0, 10, 10});
    PostMessageW(a, WM_MOUSEMOVE, 0, 1);
    PostMessageW(b, WM_MOUSEMOVE, 0, 2);
    PostMessageW(a, WM_LBUTTONUP, 0, 3);
    PostMessageW(a, kPrivate, 0, 4);
    PostMessageW(nullptr, kPrivate, 0, 5);
    // As a filter, the handle -1 selects messages posted with a null window, whereas a null filter
    // takes those of any window.
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

    struct Case {
        HWND hwnd;
        UINT min, max, remove;
        LPARAM expected;  // lParam of the message found, 0 for none
    };
    // The rows share one queue and depend on their order. Message 1 is peeked, then taken, which
    // uncovers 3; message 5 is taken by the threadOnly row, so the kPrivate filter finds 4;
    // message 2 was merely peeked in the first row and is still there near the end.
    const Case cases[] = {
        {b, 0, 0, PM_NOREMOVE, 2},          // b's only
        {a, 0x200, 0x20A, PM_NOREMOVE, 1},  // a's pointer messages, oldest first
        {a, 0x200, 0x20A, PM_REMOVE, 1},    // now taken
        {a, 0x200, 0x20A, PM_REMOVE, 3},
        {a, 0x200, 0x20A, PM_REMOVE, 0},   // a has no pointer message left
        {threadOnly, 0, 0, PM_REMOVE, 5},  // messages for no window only
        {nullptr, kPrivate, kPrivate, PM_REMOVE, 4},
        {nullptr, 0, 0, PM_REMOVE, 2},
        {nullptr, 0, 0, PM_REMOVE, 0},
    };
    for (const Case& c : cases) {
        MSG msg{};
        const BOOL found = PeekMessageW(&msg, c.hwnd, c.min, c.max, c.remove);
        EXPECT_EQ(found, c.expected != 0) << "expected lParam " << c.expected;
        if (found) {
            EXPECT_EQ(msg.lParam, c.expected);
        }
    }
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(0x7654320), 0, 0, PM_REMOVE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessageTest, PeekPumpsHostInputFirst) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 100, 100});
    // The two pumps use up the first paint and the pen-down, so the pen-up found below can come
    // from nowhere but the poll.
    Pump();
    device::input::Pen(WM_LBUTTONDOWN, 10, 10);
    Pump();
    // A handler polling for the pen-up sees it as soon as the host has it.
    host().onPoll = [] { device::input::Pen(WM_LBUTTONUP, 12, 10); };
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.lParam, MAKELPARAM(12, 10));
    EXPECT_GE(host().polls, 1);
}

TEST_F(MessageTest, SentMessagesAreDirectAndInvalidWindowsAnswerZero) {
    const HWND w = Create(0, {0, 0, 10, 10});
    log_.answer = [](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == kPrivate) return static_cast<LRESULT>(wParam * 2);
        return std::nullopt;
    };
    // The handler doubles wParam, so 42 is its own answer handed straight back, with no loop
    // running.
    EXPECT_EQ(SendMessageW(w, kPrivate, 21, 0), 42);
    EXPECT_EQ(log_.Trace({kPrivate}), (Trace{{w, kPrivate, How::Sent}}));

    const HWND bogus = reinterpret_cast<HWND>(0x7654320);
    SetLastError(0);
    EXPECT_EQ(SendMessageW(bogus, kPrivate, 1, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageW(bogus, kPrivate, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A zeroed message names no window, so there is no procedure to call and the dispatch answers
    // 0.
    MSG msg{};
    EXPECT_EQ(DispatchMessageW(&msg), 0);
}

TEST_F(MessageTest, MessagesQueuedForADestroyedWindowAreDropped) {
    const HWND w = Create(0, {0, 0, 10, 10});
    const HWND other = Create(0, {0, 0, 10, 10});
    PostMessageW(w, kPrivate, 0, 0);
    PostMessageW(other, kPrivate, 0, 0);
    DestroyWindow(w);
    // Cleared after DestroyWindow, so that messages sent during the destruction stay out of the
    // trace.
    log_.seen.clear();
    Pump();
    EXPECT_EQ(log_.Trace(), (Trace{{other, kPrivate, How::Queued}}));
}

TEST_F(MessageTest, TasksRunBeforeAnyMessage) {
    const HWND w = Create(0, {0, 0, 10, 10});
    PostMessageW(w, kPrivate, 0, 0);
    std::vector<int> order;
    // Posted after the message but expected to run first.
    device::input::PostTask([&] { order.push_back(1); });
    log_.answer = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == kPrivate) order.push_back(2);
        return std::nullopt;
    };
    Pump();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(MessageTest, PostMessageFromAnotherThreadWakesTheLoop) {
    const HWND w = Create(0, {0, 0, 10, 10});
    constexpr int kCount = 200;
    std::thread poster([w] {
        for (int i = 0; i < kCount; ++i) PostMessageW(w, kPrivate, static_cast<WPARAM>(i), 0);
    });
    std::vector<WPARAM> got;
    MSG msg;
    // Polls rather than blocking in GetMessageW. The poster may not have started or may be between
    // posts, so an empty queue is no failure and the loop yields until all 200 have come.
    while (got.size() < kCount) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            got.push_back(msg.wParam);
        } else {
            std::this_thread::yield();
        }
    }
    poster.join();
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], static_cast<WPARAM>(i));
    // Each post from the other thread wakes the host once; wakes are not merged even when messages
    // pile up.
    EXPECT_EQ(host().wakes, kCount);
}

TEST_F(MessageTest, SendMessageFromAnotherThreadRunsOnTheGuiThread) {
    const HWND w = Create(0, {0, 0, 10, 10});
    const auto gui = std::this_thread::get_id();
    std::thread::id ranOn;
    log_.answer = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != kPrivate) return std::nullopt;
        ranOn = std::this_thread::get_id();
        return 77;
    };
    std::atomic<LRESULT> result = 0;
    std::thread sender([&] {
        result = SendMessageW(w, kPrivate, 0, 0);
        // Posted once SendMessageW has returned, so when the loop sees this marker the answer is
        // already in.
        PostMessageW(w, WM_APP + 2, 0, 0);
    });
    MSG msg{};
    // The sender is blocked until this thread retrieves messages and so runs the handler; joining
    // it before the loop would deadlock. `msg` starts zeroed because the condition reads it before
    // the first peek.
    while (msg.message != WM_APP + 2) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(result, 77);
    EXPECT_EQ(ranOn, gui);
}

TEST_F(MessageTest, TranslateMessageMakesNoCharacters) {
    const HWND w = Create(0, {0, 0, 10, 10});
    SetFocus(w);
    device::input::Key(VK_RETURN);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(TranslateMessage(&msg));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // The message after the key-down is its key-up, with no WM_CHAR put between them, and the
    // queue is then empty.
    EXPECT_EQ(msg.message, WM_KEYUP);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace gyrola::test
