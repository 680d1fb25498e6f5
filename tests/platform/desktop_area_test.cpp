// The desktop behind the windows: black where no window covers it, and put away by the host
// while every window of the program is hidden.
#include <gtest/gtest.h>

#include "core/input.h"
#include "null_host.h"
#include "support/test_device.h"
#include "win/windows.h"

namespace gyrola::test {
namespace {

class HidingHost final : public NullHost {
  public:
    explicit HidingHost(std::vector<bool>& calls) : calls_(calls) {}
    void SetHidden(bool hidden) override { calls_.push_back(hidden); }

  private:
    std::vector<bool>& calls_;
};

TEST(DesktopAreaTest, HidingEveryWindowBlanksTheScreenAndRestoringShowsTheMainWindow) {
    std::vector<bool> calls;
    TestDevice device({}, [&](device::Device&) { return std::make_unique<HidingHost>(calls); });
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    cls.lpszClassName = u"Plain";
    ASSERT_TRUE(RegisterClassW(&cls));
    HWND main = CreateWindowExW(0, u"Plain", u"Main", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"Plain", u"Other", WS_VISIBLE, 10, 10, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    UpdateWindow(main);
    const auto& screen = device.device().screen;
    ASSERT_EQ(screen.At(120, 160), 0xFFFFFFu);

    ShowWindow(main, SW_HIDE);
    EXPECT_EQ(screen.At(120, 160), 0u) << "the desktop behind is black";
    EXPECT_TRUE(calls.empty()) << "a window still shows";
    ShowWindow(other, SW_HIDE);
    EXPECT_EQ(calls, std::vector<bool>{true});

    device::input::Restore();
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_FALSE(IsWindowVisible(other));
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    device::input::Restore();  // nothing to do while a window shows
    EXPECT_EQ(calls.size(), 2u);

    // A program that ends destroys its windows: that is not hiding.
    DestroyWindow(other);
    DestroyWindow(main);
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace gyrola::test
