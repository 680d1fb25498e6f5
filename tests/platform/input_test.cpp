// The pen, the close button and tasks from the host.
#include <thread>

#include "core/input.h"
#include "platform/user_fixture.h"

namespace gyrola::test {
namespace {

using device::input::Pen;

// Gives the input tests one way to read back what an injected pen did: a test calls Pen, then
// compares the result of PenSeen with the exact list of messages it expects.
class InputTest : public UserTest {
  protected:
    // The pen messages seen since the last call: window, message, wParam, client x and y.
    std::vector<std::tuple<HWND, UINT, WPARAM, int, int>> PenSeen() {
        // Queued input reaches the log only once it is dispatched, so the queue is pumped before
        // the log is read.
        Pump();
        std::vector<std::tuple<HWND, UINT, WPARAM, int, int>> out;
        for (const Seen& s : log_.seen) {
            // Other messages that creating, showing or enabling windows leaves in the log are
            // passed over here.
            if (s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST) {
                // LOWORD and HIWORD give unsigned values, and the cast to SHORT brings the sign
                // back: a pen 9 pixels left of the window arrives as 0xFFF7, which would read as
                // 65527 instead of -9.
                out.emplace_back(s.hwnd, s.message, s.wParam,
                                 static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(s.lParam))),
                                 static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(s.lParam))));
            }
        }
        // The whole log is emptied, not just the pen messages, so a test that also wants other
        // messages must read them from log_.seen before it calls PenSeen.
        log_.seen.clear();
        return out;
    }
};

using PenTrace = std::vector<std::tuple<HWND, UINT, WPARAM, int, int>>;

TEST_F(InputTest, PenGoesToTheTopmostVisibleWindowInItsClientCoordinates) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {29, 28, 202, 118}, main, 6);
    // The border moves the client origin one pixel in, from (202, 27) to (203, 28), so the pen at
    // (205, 30) is expected at (2, 2).
    const HWND scroll = Create(WS_VISIBLE | WS_BORDER, {202, 27, 211, 118}, main, 8);
    const HWND track = Create(WS_VISIBLE, {29, 28, 211, 88}, main, 9);  // beneath the others
    Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, {0, 200, 50, 250}, main, 12);
    // Drops what creating the windows logged, so the first case starts from an empty log.
    PenSeen();
    struct Case {
        int x, y;
        HWND expected;
        int cx, cy;
    };
    const Case cases[] = {
        {30, 30, list, 1, 2},     // the first-made child is on top of its later siblings
        {205, 30, scroll, 2, 2},  // inside the 1-pixel frame
        {5, 5, main, 5, 5},
        {10, 210, main, 10, 210},  // a disabled window lets the pen through
    };
    for (const Case& c : cases) {
        Pen(WM_LBUTTONDOWN, c.x, c.y);
        Pen(WM_LBUTTONUP, c.x, c.y);
        EXPECT_EQ(PenSeen(), (PenTrace{{c.expected, WM_LBUTTONDOWN, MK_LBUTTON, c.cx, c.cy},
                                       {c.expected, WM_LBUTTONUP, 0, c.cx, c.cy}}))
            << c.x << "," << c.y;
    }
    // With the list hidden, the track window that overlaps it is next in line at (30, 30). Its
    // origin is also (29, 28), so the client point is again (1, 2).
    ShowWindow(list, SW_HIDE);
    Pen(WM_LBUTTONDOWN, 30, 30);
    Pen(WM_LBUTTONUP, 30, 30);
    EXPECT_EQ(PenSeen(), (PenTrace{{track, WM_LBUTTONDOWN, MK_LBUTTON, 1, 2},
                                   {track, WM_LBUTTONUP, 0, 1, 2}}));
}

TEST_F(InputTest, ADisabledWindowLetsThePenThroughAndLosesTheFocus) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {29, 28, 202, 118}, main, 6);
    SetFocus(list);
    PenSeen();
    log_.seen.clear();
    // EnableWindow answers whether the window was disabled before the call, not whether the call
    // worked, so FALSE is the right answer here.
    EXPECT_FALSE(EnableWindow(list, FALSE)) << "it was enabled";
    EXPECT_FALSE(IsWindowEnabled(list));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(list, FALSE)) << "it was disabled: no change, no message";
    // Reads the log without emptying it, so it must run before the next PenSeen, which would throw
    // the WM_ENABLE messages away.
    const auto enables = [&] {
        std::vector<WPARAM> out;
        for (const Seen& s : log_.seen) {
            if (s.message == WM_ENABLE) out.push_back(s.wParam);
        }
        return out;
    };
    // Two calls to disable the list leave a single WM_ENABLE, because the second one changed
    // nothing.
    EXPECT_EQ(enables(), std::vector<WPARAM>{FALSE});
    Pen(WM_LBUTTONDOWN, 30, 30);
    Pen(WM_LBUTTONUP, 30, 30);
    // The main window's client origin is (0, 0), so it gets the screen point unchanged.
    EXPECT_EQ(PenSeen(), (PenTrace{{main, WM_LBUTTONDOWN, MK_LBUTTON, 30, 30},
                                   {main, WM_LBUTTONUP, 0, 30, 30}}));

    EXPECT_TRUE(EnableWindow(list, TRUE));
    EXPECT_TRUE(IsWindowEnabled(list));
    // The earlier FALSE is no longer in the log, since the PenSeen above emptied it.
    EXPECT_EQ(enables(), std::vector<WPARAM>{TRUE});
    Pen(WM_LBUTTONDOWN, 30, 30);
    Pen(WM_LBUTTONUP, 30, 30);
    EXPECT_EQ(PenSeen(),
              (PenTrace{{list, WM_LBUTTONDOWN, MK_LBUTTON, 1, 2}, {list, WM_LBUTTONUP, 0, 1, 2}}));
    // A handle that belongs to no window is answered with FALSE by both calls.
    EXPECT_FALSE(EnableWindow(reinterpret_cast<HWND>(0x7654320), TRUE));
    EXPECT_FALSE(IsWindowEnabled(reinterpret_cast<HWND>(0x7654320)));
}

// A held key's auto-repeats while its WM_KEYDOWN waits in the queue raise that message's
// repeat count (lParam bits 0-15), as Windows does, so a slow handler never falls behind.
TEST_F(InputTest, AutoRepeatsOfAQueuedKeyDownRaiseItsRepeatCount) {
    using device::input::KeyDown;
    using device::input::KeyUp;
    const HWND w = Create(WS_VISIBLE, {0, 0, 240, 320});
    SetFocus(w);
    // Takes the key messages off the queue without dispatching them. That also marks them as
    // retrieved, so a repeat that follows has no waiting message to add to.
    const auto queued = [] {
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> out;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
            out.emplace_back(msg.message, msg.wParam, msg.lParam);
        }
        return out;
    };
    using Keys = std::vector<std::tuple<UINT, WPARAM, LPARAM>>;
    KeyDown(VK_DOWN, false);
    for (int i = 0; i < 3; ++i) KeyDown(VK_DOWN, true);
    // One press and three repeats give a count of 4. Bit 30 is clear because the key was up before
    // the press.
    EXPECT_EQ(queued(), (Keys{{WM_KEYDOWN, VK_DOWN, 4}}));

    // Once retrieved, the next repeat queues anew, marked as a key that was down.
    KeyDown(VK_DOWN, true);
    KeyDown(VK_DOWN, true);
    KeyDown(VK_UP, true);  // another key: a message of its own
    KeyDown(VK_UP, true);
    KeyUp(VK_UP);
    KeyDown(VK_UP, true);  // after its key-up: another message
    // 0x40000002 is a count of 2 with bit 30 set for a key that was already down, and the key-up
    // has bits 30 and 31 set with a count of 1. The last repeat must not join the message before
    // the key-up, or the order of release and press would be lost.
    EXPECT_EQ(queued(), (Keys{{WM_KEYDOWN, VK_DOWN, 0x40000002},
                              {WM_KEYDOWN, VK_UP, 0x40000002},
                              {WM_KEYUP, VK_UP, 0xC0000001},
                              {WM_KEYDOWN, VK_UP, 0x40000001}}));

    // The count stops at its largest value.
    for (int i = 0; i < 70000; ++i) KeyDown(VK_DOWN, true);
    // The 70000 repeats do not fit in 16 bits: without the stop at 65535 the sum, 0x11170, would
    // spill into bit 16, which is not part of the count.
    EXPECT_EQ(queued(), (Keys{{WM_KEYDOWN, VK_DOWN, 0x4000FFFF}}));
}

TEST_F(InputTest, TheWindowTouchedKeepsThePenUntilItLifts) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {29, 28, 202, 118}, main, 6);
    PenSeen();
    Pen(WM_MOUSEMOVE, 50, 50);  // the pen is up: nothing
    Pen(WM_LBUTTONDOWN, 30, 30);
    PenSeen();
    Pen(WM_MOUSEMOVE, 10, 10);
    // Takes the first move off the queue, so the next one cannot be merged with it.
    PenSeen();
    Pen(WM_MOUSEMOVE, 230, 300);
    Pen(WM_LBUTTONUP, 20, 25);
    Pen(WM_MOUSEMOVE, 40, 40);
    // Both points lie outside the list and are still given relative to its origin (29, 28): (230,
    // 300) becomes (201, 272) and (20, 25) becomes (-9, -3). The move after the lift leaves no
    // message.
    EXPECT_EQ(PenSeen(), (PenTrace{{list, WM_MOUSEMOVE, MK_LBUTTON, 201, 272},
                                   {list, WM_LBUTTONUP, 0, -9, -3}}));
}

TEST_F(InputTest, MovesQueuedBackToBackCollapseIntoTheLatest) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    PenSeen();
    Pen(WM_LBUTTONDOWN, 1, 1);
    Pen(WM_MOUSEMOVE, 2, 2);
    Pen(WM_MOUSEMOVE, 3, 3);
    Pen(WM_MOUSEMOVE, 4, 4);
    Pen(WM_LBUTTONUP, 4, 4);
    // Only the last of the three moves remains, and it stays between the button messages, so the
    // window still sees the pen go down, move and lift in order.
    EXPECT_EQ(PenSeen(), (PenTrace{{main, WM_LBUTTONDOWN, MK_LBUTTON, 1, 1},
                                   {main, WM_MOUSEMOVE, MK_LBUTTON, 4, 4},
                                   {main, WM_LBUTTONUP, 0, 4, 4}}));
}

TEST_F(InputTest, CaptureEndsWhenTheWindowIsDestroyed) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND child = Create(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, main, 1);
    Pen(WM_LBUTTONDOWN, 10, 10);
    // The button-down for the child is still queued at this point, and it has to vanish together
    // with the window.
    DestroyWindow(child);
    Pen(WM_MOUSEMOVE, 20, 20);
    Pen(WM_LBUTTONUP, 20, 20);
    // The main window lies under (20, 20) too, yet it must not receive the rest of a touch that
    // began on the child.
    EXPECT_EQ(PenSeen(), PenTrace{});
}

TEST_F(InputTest, CloseGoesToTheFirstTopLevelWindowStillThere) {
    const HWND gone = Create(0, {0, 0, 5, 5});
    const HWND first = Create(0, {0, 0, 5, 5});  // hidden, but still the main window
    Create(WS_VISIBLE, {0, 0, 5, 5});
    DestroyWindow(gone);
    log_.seen.clear();
    device::input::Close();
    Pump();
    // The message must come through the queue, not as a direct call, and go to the earlier window
    // although the later one is the visible one.
    EXPECT_EQ(log_.Trace({WM_CLOSE}),
              (std::vector<std::tuple<HWND, UINT, How>>{{first, WM_CLOSE, How::Queued}}));
    // WM_CLOSE was left to its default handling, which destroys the window.
    EXPECT_FALSE(IsWindow(first));
}

// The desktop's own end is the program's Quit command, posted (so it comes ahead of input, as
// Win32 orders them); a pen still down lifts, so that a handler waiting for it lets it through.
TEST_F(InputTest, QuitSendsTheQuitCommandToTheMainWindowAndLiftsThePen) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    Pen(WM_LBUTTONDOWN, 5, 6);
    PenSeen();
    device::input::Quit();
    Pump();
    std::vector<std::tuple<UINT, WPARAM>> seen;
    for (const Seen& s : log_.seen) {
        if (s.hwnd == main && (s.message == WM_LBUTTONUP || s.message == WM_COMMAND)) {
            seen.emplace_back(s.message, s.wParam);
        }
    }
    EXPECT_EQ(seen,
              (std::vector<std::tuple<UINT, WPARAM>>{{WM_COMMAND, IDM_QUIT}, {WM_LBUTTONUP, 0}}));
    EXPECT_TRUE(IsWindow(main)) << "the program decides what Quit does";
}

TEST_F(InputTest, InputFromAnotherThreadIsHandedToTheGuiThread) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    PenSeen();
    std::thread([] {
        Pen(WM_LBUTTONDOWN, 7, 8);
        Pen(WM_LBUTTONUP, 7, 8);
    }).join();
    // The join above makes both inputs complete before the count is read; each of the two woke the
    // host once.
    EXPECT_EQ(host().wakes, 2);
    EXPECT_EQ(PenSeen(),
              (PenTrace{{main, WM_LBUTTONDOWN, MK_LBUTTON, 7, 8}, {main, WM_LBUTTONUP, 0, 7, 8}}));
}

}  // namespace
}  // namespace gyrola::test
