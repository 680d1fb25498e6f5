// Classes, creation and destruction, window data, relations and lookup.
#include <set>

#include "platform/user_fixture.h"

namespace gyrola::test {
namespace {

using Trace = std::vector<std::tuple<HWND, UINT, How>>;

class WindowTest : public UserTest {};

TEST_F(WindowTest, ClassNamesAreUniqueIgnoringCaseAndUnregisterWaitsForWindows) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    // This test has registered nothing yet: the clash is with a class that exists before it
    // starts, whose name differs at most in letter case.
    wc.lpszClassName = u"TEST window";
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    wc.lpszClassName = u"Other";
    const ATOM atom = RegisterClassW(&wc);
    ASSERT_NE(atom, 0);
    // The atom stands in for the class name here, while the calls below use the name in another
    // case; both reach the same class.
    const HWND w = CreateWindowExW(0, MAKEINTRESOURCEW(atom), u"", 0, 0, 0, 5, 5, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // An open window holds its class. The same call succeeds once the window is destroyed, and a
    // second one finds no class left.
    EXPECT_FALSE(UnregisterClassW(u"other", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(u"other", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"Other", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_EQ(CreateWindowExW(0, u"Other", u"", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, CreationSendsNcCreateAndCreateWithTheCreationRecord) {
    int param = 0;
    std::vector<CREATESTRUCTW> records;
    bool visibleDuringCreate = true;
    // The hook only watches: an empty answer lets creation go on. The record is copied because the
    // pointer in lParam is good only while the message is handled.
    log_.answer = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_CREATE) visibleDuringCreate = IsWindowVisible(hwnd);
        if (msg == WM_NCCREATE || msg == WM_CREATE) {
            records.push_back(*reinterpret_cast<const CREATESTRUCTW*>(lParam));
        }
        return std::nullopt;
    };
    const HWND parent = Create(WS_VISIBLE, {0, 0, 240, 320});
    // The parent's creation went through the same hook, so its messages and records are dropped to
    // leave the child's alone.
    log_.seen.clear();
    records.clear();
    const HWND child = CreateWindowExW(0, kTestClass, u"Kid", WS_CHILD | WS_VISIBLE, 29, 28, 173,
                                       90, parent, reinterpret_cast<HMENU>(6), nullptr, &param);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(log_.Trace(), (Trace{{child, WM_NCCREATE, How::Sent},
                                   {child, WM_CREATE, How::Sent},
                                   {child, WM_SHOWWINDOW, How::Sent}}));
    ASSERT_EQ(records.size(), 2u);
    // Index 0 is the record of WM_NCCREATE, index 1 that of WM_CREATE. Its style already names
    // WS_VISIBLE although the window does not count as visible yet.
    const CREATESTRUCTW& cs = records[1];
    EXPECT_EQ(cs.lpCreateParams, &param);
    EXPECT_EQ(cs.hwndParent, parent);
    // For a child window the menu argument carries the control id, which is why GetDlgCtrlID
    // answers 6 below.
    EXPECT_EQ(cs.hMenu, reinterpret_cast<HMENU>(6));
    EXPECT_EQ(std::tuple(cs.x, cs.y, cs.cx, cs.cy), std::tuple(29, 28, 173, 90));
    EXPECT_EQ(static_cast<DWORD>(cs.style), WS_CHILD | WS_VISIBLE);
    EXPECT_FALSE(visibleDuringCreate);  // WS_VISIBLE applies once creation has succeeded
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetDlgCtrlID(child), 6);
    WCHAR text[8];
    // The count leaves out the terminating null: "Kid" gives 3.
    EXPECT_EQ(GetWindowTextW(child, text, 8), 3);
    EXPECT_EQ(std::u16string(text), u"Kid");
}

TEST_F(WindowTest, CreationFailsWhenCreateRefuses) {
    // The two messages refuse with different values: -1 for WM_CREATE, where 0 means go on, and
    // FALSE for WM_NCCREATE. A window refused at WM_CREATE is taken down in full, while one
    // refused at WM_NCCREATE gets WM_NCDESTROY without WM_DESTROY.
    struct Case {
        UINT refusing;
        LRESULT answer;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        log_.seen.clear();
        log_.answer = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg == c.refusing) return c.answer;
            return std::nullopt;
        };
        EXPECT_EQ(Create(WS_VISIBLE, {0, 0, 10, 10}), nullptr);
        std::vector<UINT> got;
        for (const Seen& s : log_.seen) got.push_back(s.message);
        EXPECT_EQ(got, c.expected);
        ASSERT_FALSE(log_.seen.empty());
        // The window procedure saw a handle although the caller got null; that handle must be dead
        // by now.
        EXPECT_FALSE(IsWindow(log_.seen.front().hwnd));
    }
    // The last hook refuses WM_NCCREATE. Left in place, it could make the calls below fail for the
    // wrong reason.
    log_.answer = nullptr;
    // A child needs a parent: none at all and a handle that names no window are told apart by the
    // error code.
    EXPECT_EQ(Create(WS_CHILD, {0, 0, 10, 10}), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_EQ(Create(WS_CHILD, {0, 0, 10, 10}, reinterpret_cast<HWND>(0x7654320)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, DestroyWindowTellsParentsFirstThenFinishesChildrenFirst) {
    // The tree is p with children a and b, and a1 inside a. The ids 1 to 3 play no part in the
    // order.
    const HWND p = Create(WS_VISIBLE, {0, 0, 100, 100});
    const HWND a = Create(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, p, 1);
    const HWND a1 = Create(WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, a, 2);
    const HWND b = Create(WS_CHILD | WS_VISIBLE, {50, 0, 100, 50}, p, 3);
    // The timer, the focus and the posted message all belong to windows about to go, so that the
    // checks below can show that none outlives them.
    SetTimer(a1, 1, 10, nullptr);
    SetFocus(a1);
    PostMessageW(a, WM_APP, 0, 0);
    log_.seen.clear();
    EXPECT_TRUE(DestroyWindow(p));
    // Focus is lost first. WM_DESTROY then walks the tree from the top, finishing a's branch
    // before b, and WM_NCDESTROY comes back from the leaves: a1 before a, and p last, after b.
    EXPECT_EQ(log_.Trace({WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}),
              (Trace{{a1, WM_KILLFOCUS, How::Sent},
                     {p, WM_DESTROY, How::Sent},
                     {a, WM_DESTROY, How::Sent},
                     {a1, WM_DESTROY, How::Sent},
                     {b, WM_DESTROY, How::Sent},
                     {a1, WM_NCDESTROY, How::Sent},
                     {a, WM_NCDESTROY, How::Sent},
                     {b, WM_NCDESTROY, How::Sent},
                     {p, WM_NCDESTROY, How::Sent}}));
    for (HWND w : {p, a, a1, b}) EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetFocus(), nullptr);
    log_.seen.clear();
    // The timer's period is 10 ms, so 100 ms would give it ample time to fire had it survived.
    Advance(100);  // neither the posted message nor the timer arrives
    EXPECT_TRUE(log_.seen.empty());
    EXPECT_FALSE(DestroyWindow(p));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// A plain test and not the fixture, because the device has to shut down in the middle of it. The
// log and the handles live outside the inner block, so that they are still there for the messages
// sent by the shutdown and for the comparison after it.
TEST(WindowShutdownTest, WindowsLeftOpenAreDestroyedWhenTheDeviceShutsDown) {
    MessageLog log;
    g_log = &log;
    HWND top = nullptr, child = nullptr, other = nullptr;
    {
        TestDevice device;
        WNDCLASSW wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = kTestClass;
        ASSERT_TRUE(RegisterClassW(&wc));
        top = CreateWindowExW(0, kTestClass, u"", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                              nullptr, nullptr);
        child = CreateWindowExW(0, kTestClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                nullptr, nullptr, nullptr);
        other =
            CreateWindowExW(0, kTestClass, u"", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
        log.seen.clear();
    }
    // Of the two top-level windows the later one goes first, and each tree is finished before the
    // next is begun. Within top's tree the order is that of DestroyWindow: WM_DESTROY from the
    // parent down, WM_NCDESTROY from the child up.
    EXPECT_EQ(log.Trace({WM_DESTROY, WM_NCDESTROY}), (Trace{{other, WM_DESTROY, How::Sent},
                                                            {other, WM_NCDESTROY, How::Sent},
                                                            {top, WM_DESTROY, How::Sent},
                                                            {child, WM_DESTROY, How::Sent},
                                                            {child, WM_NCDESTROY, How::Sent},
                                                            {top, WM_NCDESTROY, How::Sent}}));
    // The log is a local variable: the global pointer must not outlast it.
    g_log = nullptr;
}

TEST_F(WindowTest, HandlesOfDestroyedWindowsAreNotReusedSoon) {
    std::set<HWND> seen;
    for (int i = 0; i < 500; ++i) {
        const HWND w = Create(0, {0, 0, 1, 1});
        // insert answers false in second when the handle was seen before. A handle kept too long
        // should name no window rather than a new one.
        ASSERT_TRUE(seen.insert(w).second) << "handle reused after " << i << " windows";
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, CloseByDefaultDestroysTheWindow) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 10, 10});
    // No answer is set in the log, so the message reaches the default handling.
    SendMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowTest, VisibleOnlyWhenEveryAncestorIs) {
    const HWND p = Create(0, {0, 0, 100, 100});
    const HWND c = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, p);
    // The child has WS_VISIBLE of its own; it is the hidden parent that keeps it from being
    // visible.
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_FALSE(ShowWindow(p, SW_SHOW));  // answers the previous visibility
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(ShowWindow(p, SW_SHOW));
    EXPECT_TRUE(ShowWindow(c, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_FALSE(ShowWindow(c, SW_HIDE));
    // Hiding clears the WS_VISIBLE bit in the stored style, so WS_CHILD is all that is left.
    EXPECT_EQ(GetWindowLongPtrW(c, GWL_STYLE), static_cast<LONG_PTR>(WS_CHILD));
}

TEST_F(WindowTest, RectanglesAndTheOnePixelBorder) {
    const HWND p = Create(WS_VISIBLE | WS_BORDER, {10, 20, 110, 220});
    // The rectangle gives edges, not a size: 211 - 202 = 9 wide and 118 - 27 = 91 high. The border
    // takes one pixel on each side, which leaves a client area of 7 by 89.
    const HWND c = Create(WS_CHILD | WS_VISIBLE | WS_BORDER, {202, 27, 211, 118}, p, 8);
    RECT r;
    ASSERT_TRUE(GetClientRect(c, &r));
    EXPECT_EQ(std::tuple(r.left, r.top, r.right, r.bottom), std::tuple(0, 0, 7, 89));
    ASSERT_TRUE(GetWindowRect(c, &r));  // inside the parent's client area, which starts 1 px in
    // Left is 10 + 1 + 202 = 213 and top is 20 + 1 + 27 = 48; adding 9 and 91 gives 222 and 139.
    // The child lies to the right of the parent's 98 pixel wide client area, and its rectangle is
    // not clipped to it.
    EXPECT_EQ(std::tuple(r.left, r.top, r.right, r.bottom), std::tuple(213, 48, 222, 139));
    ASSERT_TRUE(GetClientRect(p, &r));
    EXPECT_EQ(std::tuple(r.right, r.bottom), std::tuple(98, 198));
    EXPECT_FALSE(GetClientRect(reinterpret_cast<HWND>(0x7654320), &r));
}

TEST_F(WindowTest, ControlsAreFoundByIdAmongTheParentsChildren) {
    const HWND main = Create(WS_VISIBLE, {0, 0, 240, 320});
    const HWND list = Create(WS_CHILD | WS_VISIBLE, {29, 28, 202, 118}, main, 6);
    // Made with a parent but without WS_CHILD, as the player makes its panels.
    const HWND status = Create(WS_VISIBLE, {29, 8, 211, 28}, main, 7);
    const HWND inner = Create(WS_CHILD, {0, 0, 5, 5}, list, 9);
    EXPECT_EQ(GetDlgItem(main, 6), list);
    EXPECT_EQ(GetDlgItem(main, 7), status);
    EXPECT_EQ(GetDlgItem(main, 9), nullptr);  // a grandchild is not a control of main
    EXPECT_EQ(GetDlgItem(list, 9), inner);
    // The parent given at creation decides the relation, with or without WS_CHILD.
    EXPECT_EQ(GetParent(status), main);
    EXPECT_EQ(GetParent(main), nullptr);
    EXPECT_EQ(GetDlgCtrlID(status), 7);
}

TEST_F(WindowTest, WindowDataByIndex) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = u"Extra";
    // Room for two values, at byte offsets 0 and kSecond.
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    RegisterClassW(&wc);
    const HWND w = CreateWindowExW(0, u"Extra", u"", WS_VISIBLE, 0, 0, 5, 5, nullptr, nullptr,
                                   nullptr, nullptr);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 1234);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_ID, 40), 0);
    EXPECT_EQ(GetDlgCtrlID(w), 40);
    constexpr int kSecond = sizeof(LONG_PTR);
    EXPECT_EQ(SetWindowLongPtrW(w, kSecond, -5), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, kSecond), -5);
    // The neighbouring value is still zero. This has to be checked before the write at offset 4,
    // which overlaps it.
    EXPECT_EQ(GetWindowLongPtrW(w, 0), 0);
    // Any byte offset whose whole value fits is valid; one byte past the end is not.
    SetLastError(7);
    SetWindowLongPtrW(w, 4, 0x1122);
    // Zero is also a valid former value, so the last error is what tells success from failure; the
    // 7 set before shows that a successful call clears it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GetWindowLongPtrW(w, 4), 0x1122);
    // With 8-byte values there are 16 bytes: offset 9 would need byte 16, one too many, offset 16
    // starts at the end, and the last lies far beyond.
    for (const int outside : {kSecond + 1, 2 * kSecond, 1 << 20}) {
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(w, outside), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
        SetLastError(0);
        EXPECT_EQ(SetWindowLongPtrW(w, outside, 9), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    }
    // The new style replaces the old one whole and the old one is returned. Losing WS_VISIBLE
    // hides the window, and gaining WS_BORDER narrows the client area from 5 to 3.
    EXPECT_EQ(SetWindowLongPtrW(w, GWL_STYLE, WS_BORDER), static_cast<LONG_PTR>(WS_VISIBLE));
    EXPECT_FALSE(IsWindowVisible(w));
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 3);
}

TEST_F(WindowTest, WindowTextIsCutToTheBuffer) {
    const HWND w = Create(0, {0, 0, 5, 5}, nullptr, 0, u"Gyrola");
    // Filled with x so that a missing terminator would show: of four places, three hold text and
    // the last the null.
    WCHAR text[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetWindowTextW(w, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"Gyr");
    EXPECT_EQ(GetWindowTextW(w, text, 0), 0);
    EXPECT_EQ(GetWindowTextW(reinterpret_cast<HWND>(0x7654320), text, 4), 0);
    // After a failed call the buffer reads as empty, not as the "Gyr" it held before.
    EXPECT_EQ(text[0], 0);
}

TEST_F(WindowTest, FindWindowMatchesClassAndTitleOfTopLevelWindows) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = u"Main Window";
    RegisterClassW(&wc);
    const HWND main = CreateWindowExW(0, u"Main Window", u"Gyrola", 0, 0, 0, 5, 5, nullptr, nullptr,
                                      nullptr, nullptr);
    const HWND other = Create(WS_VISIBLE, {0, 0, 5, 5}, nullptr, 0, u"Desktop");
    // Has the same class as its parent, yet a search by that class alone must give the parent.
    Create(WS_CHILD | WS_VISIBLE, {0, 0, 5, 5}, other, 1, u"Inner");
    struct Case {
        const WCHAR* cls;
        const WCHAR* title;
        HWND expected;
    };
    // A null class or title matches anything, and letter case is ignored in both. When both are
    // given, one window must match the two: here the class of main with the title of other finds
    // nothing.
    const Case cases[] = {
        {u"Main Window", u"Gyrola", main},  // hidden windows are found too
        {u"main window", u"GYROLA", main},
        {u"Main Window", nullptr, main},
        {nullptr, u"Desktop", other},
        {kTestClass, nullptr, other},
        {u"Main Window", u"Desktop", nullptr},
        {nullptr, u"Inner", nullptr},  // child windows are not looked at
        {u"No Such Class", nullptr, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FindWindowW(c.cls, c.title), c.expected);
}

}  // namespace
}  // namespace gyrola::test
