// Keyboard focus and activation.
#include "core/input.h"
#include "platform/user_fixture.h"

namespace gyrola::test {
namespace {

// Each test follows one pattern: create windows, call Notices() to discard what creation logged,
// act, then compare the exact list of messages. The comparisons cover order and wParam, so an
// extra, missing or reordered message fails the test.
class FocusTest : public UserTest {
  protected:
    // The focus and activation messages seen since the last call, with their wParam.
    std::vector<std::tuple<HWND, UINT, WPARAM>> Notices() {
        std::vector<std::tuple<HWND, UINT, WPARAM>> out;
        for (const Seen& s : log_.seen) {
            if (s.message == WM_SETFOCUS || s.message == WM_KILLFOCUS || s.message == WM_ACTIVATE) {
                out.emplace_back(s.hwnd, s.message, s.wParam);
            }
        }
        // Empties the whole log, not just the three kinds returned. A test that also wants key or
        // pen messages must read log_.seen before calling this.
        log_.seen.clear();
        return out;
    }
    // WM_SETFOCUS and WM_KILLFOCUS carry the other window's handle in wParam, or 0 when there is
    // none.
    static WPARAM W(HWND h) { return reinterpret_cast<WPARAM>(h); }
};

TEST_F(FocusTest, SetFocusTellsTheLoserThenTheWinner) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND a = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, main, 1);
    const HWND b = Create(WS_CHILD | WS_VISIBLE, {10, 0, 20, 10}, main, 2);
    Notices();
    using N = std::vector<std::tuple<HWND, UINT, WPARAM>>;
    // SetFocus returns the previous focus window, so null here shows that creating visible windows
    // gave none of them the focus.
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(Notices(), (N{{a, WM_SETFOCUS, 0}}));
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(Notices(), (N{{a, WM_KILLFOCUS, W(b)}, {b, WM_SETFOCUS, W(a)}}));
    EXPECT_EQ(SetFocus(b), b);
    EXPECT_EQ(Notices(), N{});
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SetFocus(nullptr), b);
    EXPECT_EQ(Notices(), (N{{b, WM_KILLFOCUS, 0}}));
    EXPECT_EQ(GetFocus(), nullptr);
    // Null is also the answer when nothing had the focus, as in the first call above, so only the
    // last error shows that this call failed.
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x7654320)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(FocusTest, AHandlerThatTakesTheFocusBackKeepsIt) {
    // The list box takes the focus when tapped; the main window takes it straight back.
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, main, 6);
    SetFocus(main);
    log_.answer = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Runs inside the outer SetFocus(list). Only the list reacts, so the nested call's own
        // WM_SETFOCUS to main does not recurse further.
        if (hwnd == list && msg == WM_SETFOCUS) SetFocus(main);
        return std::nullopt;
    };
    Notices();
    SetFocus(list);
    using N = std::vector<std::tuple<HWND, UINT, WPARAM>>;
    // The first pair comes from the outer call, the second from the nested one. The list must
    // already hold the focus when its WM_SETFOCUS arrives, or SetFocus(main) would find nothing to
    // change and send nothing. The outer call must not store the list again afterwards, or
    // GetFocus below would return it.
    EXPECT_EQ(Notices(), (N{{main, WM_KILLFOCUS, W(list)},
                            {list, WM_SETFOCUS, W(main)},
                            {list, WM_KILLFOCUS, W(main)},
                            {main, WM_SETFOCUS, W(list)}}));
    EXPECT_EQ(GetFocus(), main);
}

TEST_F(FocusTest, HidingTheFocusWindowGivesTheFocusToItsParent) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, main, 6);
    SetFocus(list);
    ShowWindow(list, SW_HIDE);
    EXPECT_EQ(GetFocus(), main);
}

TEST_F(FocusTest, KeysGoToTheFocusOrElseTheActiveWindow) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, main, 6);
    // Handles messages still queued from creation before the log is cleared, so they cannot turn
    // up among the keys.
    Pump();
    log_.seen.clear();
    device::input::Key(VK_DOWN);
    // The focus moves while the VK_DOWN messages are still unpumped. They are expected at main all
    // the same, so a key's target is fixed when it is pressed, not when it is dispatched.
    SetFocus(list);
    device::input::Key(VK_RETURN);
    Pump();
    std::vector<std::tuple<HWND, UINT, WPARAM>> keys;
    for (const Seen& s : log_.seen) {
        if (s.message == WM_KEYDOWN || s.message == WM_KEYUP)
            keys.emplace_back(s.hwnd, s.message, s.wParam);
    }
    EXPECT_EQ(keys, (std::vector<std::tuple<HWND, UINT, WPARAM>>{{main, WM_KEYDOWN, VK_DOWN},
                                                                 {main, WM_KEYUP, VK_DOWN},
                                                                 {list, WM_KEYDOWN, VK_RETURN},
                                                                 {list, WM_KEYUP, VK_RETURN}}));
}

TEST_F(FocusTest, ForegroundWithTheLowBitActivatesRaisesAndTellsTheHost) {
    const HWND first = Create(WS_VISIBLE, {0, 0, 240, 320});
    // Created last over the same rectangle, so it starts out active and covers the first window.
    const HWND second = Create(WS_VISIBLE, {0, 0, 240, 320});
    using N = std::vector<std::tuple<HWND, UINT, WPARAM>>;
    Notices();
    const HWND withBit = reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(first) | 1);
    EXPECT_TRUE(SetForegroundWindow(withBit));
    EXPECT_EQ(Notices(), (N{{second, WM_ACTIVATE, WA_INACTIVE}, {first, WM_ACTIVATE, WA_ACTIVE}}));
    EXPECT_EQ(host().raises, 1);
    // Now on top: the pen lands on it.
    device::input::Pen(WM_LBUTTONDOWN, 5, 5);
    device::input::Pen(WM_LBUTTONUP, 5, 5);
    Pump();
    ASSERT_FALSE(log_.seen.empty());
    // Both windows contain (5, 5), so only the stacking order decides which one gets the pen.
    EXPECT_EQ(log_.Trace({WM_LBUTTONDOWN}).front(), std::tuple(first, WM_LBUTTONDOWN, How::Queued));
    EXPECT_FALSE(SetForegroundWindow(reinterpret_cast<HWND>(0x7654320)));
}

TEST_F(FocusTest, HidingTheActiveWindowActivatesTheNextOne) {
    const HWND first = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND second = Create(WS_VISIBLE, {0, 0, 240, 320});
    using N = std::vector<std::tuple<HWND, UINT, WPARAM>>;
    Notices();
    ShowWindow(second, SW_HIDE);
    EXPECT_EQ(Notices(), (N{{second, WM_ACTIVATE, WA_INACTIVE}, {first, WM_ACTIVATE, WA_ACTIVE}}));
    // No visible window is left to take over, so the deactivation stands alone, with no
    // WM_ACTIVATE for a successor.
    ShowWindow(first, SW_HIDE);
    EXPECT_EQ(Notices(), (N{{first, WM_ACTIVATE, WA_INACTIVE}}));
    ShowWindow(first, SW_SHOW);
    EXPECT_EQ(Notices(), (N{{first, WM_ACTIVATE, WA_ACTIVE}}));
}

TEST_F(FocusTest, TheDesktopWindowLosingFocusDeactivatesAndRegainingItReactivates) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    // Gives main the focus so that a stray WM_KILLFOCUS or WM_SETFOCUS would show up below: only
    // WM_ACTIVATE is expected when activation changes.
    SetFocus(main);
    using N = std::vector<std::tuple<HWND, UINT, WPARAM>>;
    Notices();
    device::input::Activation(false);
    EXPECT_EQ(Notices(), (N{{main, WM_ACTIVATE, WA_INACTIVE}}));
    device::input::Activation(false);  // already inactive: nothing more
    EXPECT_EQ(Notices(), N{});
    device::input::Activation(true);
    EXPECT_EQ(Notices(), (N{{main, WM_ACTIVATE, WA_ACTIVE}}));
    device::input::Activation(true);
    EXPECT_EQ(Notices(), N{});
}

}  // namespace
}  // namespace gyrola::test
