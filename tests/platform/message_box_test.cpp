// Message boxes, beeps and the full-screen request go to the host.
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

TEST_F(MessageBoxTest, FullScreenIsRecordedForAWindow) {
    const HWND w = Create(WS_VISIBLE, {0, 0, 240, 320});
    EXPECT_TRUE(SHFullScreen(w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
    EXPECT_EQ(device().user->fullScreen, 0x2Au);
    EXPECT_FALSE(SHFullScreen(reinterpret_cast<HWND>(0x7654320), SHFS_SHOWTASKBAR));
    EXPECT_EQ(device().user->fullScreen, 0x2Au);
}

}  // namespace
}  // namespace gyrola::test
