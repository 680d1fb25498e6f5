// Message boxes, beeps and the full-screen request: a box is said to the host, and where a person
// answers it, shown modally on the device's screen.
#include <algorithm>
#include <functional>

#include "core/input.h"
#include "platform/user_fixture.h"
#include "user/user_state.h"

namespace gyrola::test {
namespace {

class MessageBoxTest : public UserTest {};

TEST_F(MessageBoxTest, BoxesAndBeepsReachTheHost) {
    EXPECT_EQ(MessageBoxW(nullptr, u"Error creating main window", u"Error", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"No caption", nullptr, MB_OK | MB_ICONEXCLAMATION), IDOK);
    using Boxes = std::vector<std::pair<std::u16string, std::u16string>>;
    EXPECT_EQ(host().boxes,
              (Boxes{{u"Error", u"Error creating main window"}, {u"Error", u"No caption"}}));
    EXPECT_TRUE(MessageBeep(0));
    EXPECT_EQ(host().beeps, 1);
}

constexpr COLORREF kRed = RGB(255, 0, 0);

// On a host where a person answers, the box is drawn on the device's own screen over the
// program's windows, which keep painting and take no input, until OK, Return or Escape.
class ModalBoxTest : public MessageBoxTest {
  protected:
    void SetUp() override {
        host().interactive = true;
        // The program's window paints itself red.
        log_.answer = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            HBRUSH red = CreateSolidBrush(kRed);
            FillRect(hdc, &ps.rcPaint, red);
            DeleteObject(red);
            EndPaint(hwnd, &ps);
            return 0;
        };
        main = Create(WS_VISIBLE, {0, 0, 240, 320});
        SetFocus(main);
    }

    std::uint32_t At(int x, int y) { return device().screen.At(x, y); }

    // Where the screen shows `rgb` (0xRRGGBB), if anywhere.
    std::optional<RECT> Find(std::uint32_t rgb) {
        std::optional<RECT> found;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 240; ++x) {
                if (At(x, y) != rgb) continue;
                if (!found) found = RECT{x, y, x + 1, y + 1};
                found->right = std::max<LONG>(found->right, x + 1);
                found->bottom = std::max<LONG>(found->bottom, y + 1);
            }
        }
        return found;
    }

    // The pen messages the program's window heard.
    int PenHeard() {
        return static_cast<int>(std::count_if(
            log_.seen.begin(), log_.seen.end(),
            [](const Seen& s) { return s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST; }));
    }

    HWND main = nullptr;
};

TEST_F(ModalBoxTest, TheBoxIsDrawnOverTheWindowsAndClosesByOkReturnEscapeOrMenu) {
    using device::input::Pen;
    struct Way {
        const char* what;
        std::function<void(POINT ok)> close;
    };
    const Way ways[] = {
        {"Return", [](POINT) { device::input::Key(VK_RETURN); }},
        {"Escape", [](POINT) { device::input::Key(VK_ESCAPE); }},
        {"the MENU key", [](POINT) { device::input::Key(VK_LEFT); }},
        {"the pen on OK",
         [](POINT ok) {
             Pen(WM_LBUTTONDOWN, ok.x, ok.y);
             Pen(WM_LBUTTONUP, ok.x, ok.y);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        InvalidateRect(main, nullptr, TRUE);
        std::optional<RECT> caption;
        std::optional<RECT> ok;
        bool answered = false;
        host().script = {
            [&] {
                // Up: the window painted around it, the box on top with its title bar and OK.
                caption = Find(0x000080);
                ok = Find(0xD4D0C8);
                EXPECT_EQ(At(5, 5), 0xFF0000u);
                EXPECT_EQ(At(120, 315), 0xFF0000u);
                // A touch beside the box and a key reach nothing; a touch on OK that slides
                // off before it lifts answers nothing.
                Pen(WM_LBUTTONDOWN, 5, 5);
                Pen(WM_LBUTTONUP, 5, 5);
                device::input::Key(VK_DOWN);
                ASSERT_TRUE(ok);
                Pen(WM_LBUTTONDOWN, ok->left + 2, ok->top + 2);
                Pen(WM_MOUSEMOVE, 5, 5);
                Pen(WM_LBUTTONUP, 5, 5);
            },
            [&] {
                answered = true;
                way.close({(ok->left + ok->right) / 2, (ok->top + ok->bottom) / 2});
            },
        };
        log_.seen.clear();
        EXPECT_EQ(
            MessageBoxW(main, u"Error initializing output device.", u"Sound System Error", MB_OK),
            IDOK);
        EXPECT_TRUE(answered) << "it waited for the answer";
        ASSERT_TRUE(caption);
        EXPECT_GT(caption->right - caption->left, 150);
        EXPECT_EQ(PenHeard(), 0);
        EXPECT_EQ(log_.Trace({WM_KEYDOWN}).size(), 0u);
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_EQ(GetFocus(), main);
        Pump();
        EXPECT_FALSE(Find(0x000080)) << "the box is gone, and the window painted again";
        EXPECT_EQ(At(120, 160), 0xFF0000u);
    }
    EXPECT_EQ(host().boxes.size(), std::size(ways)) << "said to the host as well";
}

TEST_F(ModalBoxTest, AQuitOrTheEndOfInputEndsTheBoxAndReachesTheLoopThatCalled) {
    host().script = {[] { PostQuitMessage(3); }};
    EXPECT_EQ(MessageBoxW(main, u"text", u"caption", MB_OK), IDOK);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);

    // The program's window closed from inside the box: the box goes with the program.
    host().script = {[this] { DestroyWindow(main); }, [] { PostQuitMessage(0); }};
    EXPECT_EQ(MessageBoxW(main, u"text", u"caption", MB_OK), IDOK);
    EXPECT_FALSE(IsWindow(main));

    // No more input at all.
    host().endAt = device().clock.Now();
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_OK), IDOK);
}

TEST_F(MessageBoxTest, FullScreenIsRecordedForAWindow) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 240, 320});
    EXPECT_TRUE(SHFullScreen(w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
    EXPECT_EQ(device().user->fullScreen, 0x2Au);
    EXPECT_FALSE(SHFullScreen(reinterpret_cast<HWND>(0x7654320), SHFS_SHOWTASKBAR));
    EXPECT_EQ(device().user->fullScreen, 0x2Au);
}

}  // namespace
}  // namespace gyrola::test
