// Timers: coalescing, restarting, killing, timer procedures.
#include "platform/user_fixture.h"

namespace gyrola::test {
namespace {

class TimerTest : public UserTest {
  protected:
    // Counts the timer messages since the last call and then empties the whole log, so each check
    // sees only its own stretch of time.
    int Ticks() {
        int n = 0;
        for (const Seen& s : log_.seen) n += s.message == WM_TIMER;
        log_.seen.clear();
        return n;
    }
};

TEST_F(TimerTest, OneMessageHoweverManyPeriodsPassedAndNextDueAPeriodAfterIt) {
    const HWND w = Create(0, {0, 0, 10, 10});
    EXPECT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
    Advance(99);
    EXPECT_EQ(Ticks(), 0);
    // The periods ending at 100, 200, 300, 400 and 500 collapse into one message. The next is due
    // at 550 + 100 = 650, not at 600, so nothing comes at 649.
    Advance(451);  // t = 550: five periods
    EXPECT_EQ(Ticks(), 1);
    Advance(99);
    EXPECT_EQ(Ticks(), 0);
    Advance(1);  // t = 650
    EXPECT_EQ(Ticks(), 1);
}

TEST_F(TimerTest, SettingTheSameIdAgainRestartsIt) {
    const HWND w = Create(0, {0, 0, 10, 10});
    SetTimer(w, 1, 100, nullptr);
    Advance(80);
    SetTimer(w, 1, 100, nullptr);  // now due at 180
    // Time is now 110, past the first setting's deadline of 100, which no longer counts.
    Advance(30);
    EXPECT_EQ(Ticks(), 0);
    Advance(70);
    EXPECT_EQ(Ticks(), 1);
}

TEST_F(TimerTest, KillTimerStopsItAndFailsWhenThereIsNone) {
    const HWND w = Create(0, {0, 0, 10, 10});
    SetTimer(w, 1, 10, nullptr);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 2));
    Advance(100);
    EXPECT_EQ(Ticks(), 0);

    SetTimer(w, 3, 10, nullptr);
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 3));  // went with its window
    EXPECT_EQ(SetTimer(w, 3, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(TimerTest, PeekWithoutRemovingLeavesTheTimerDue) {
    const HWND w = Create(0, {0, 0, 10, 10});
    SetTimer(w, 1, 10, nullptr);
    // Moves the clock directly, because Advance would also pump and take the message before the
    // peeks below.
    device().clock.AdvanceTo(10);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    // Removal starts the next period: the timer is due again at 20 and the clock still stands at
    // 10.
    EXPECT_FALSE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
}

struct ProcCalls {
    // Static because a timer procedure receives no pointer to the test. The list outlives a single
    // test, so it is cleared before use.
    static inline std::vector<std::pair<HWND, UINT_PTR>> calls;
    static void CALLBACK Proc(HWND hwnd, UINT, UINT_PTR id, DWORD) { calls.emplace_back(hwnd, id); }
};

TEST_F(TimerTest, TimerProceduresAreCalledByDispatchAndNeverFromAForgedMessage) {
    ProcCalls::calls.clear();
    // Without a window the id passed in is not used; the returned one identifies the timer and is
    // needed to kill it.
    const UINT_PTR a = SetTimer(nullptr, 0, 50, ProcCalls::Proc);
    const UINT_PTR b = SetTimer(nullptr, 0, 70, ProcCalls::Proc);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    Advance(50);
    // At 50 only the first timer is due; the second would follow at 70.
    EXPECT_EQ(ProcCalls::calls, (std::vector<std::pair<HWND, UINT_PTR>>{{nullptr, a}}));

    // A posted WM_TIMER that names a procedure but no live timer calls nothing.
    ProcCalls::calls.clear();
    KillTimer(nullptr, b);
    // WM_TIMER carries its procedure in lParam. The clock stays at 50 and the first timer is next
    // due at 100, so a recorded call could come only from this message.
    PostMessageW(nullptr, WM_TIMER, b, reinterpret_cast<LPARAM>(&ProcCalls::Proc));
    Pump();
    EXPECT_TRUE(ProcCalls::calls.empty());
}

}  // namespace
}  // namespace gyrola::test
