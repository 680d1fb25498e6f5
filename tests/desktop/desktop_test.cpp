// The desktop window in a real X server: what fails to open says why, a second start finds
// the first, and a hidden player gets out of the way and comes back.
#include <gtest/gtest.h>

#include "desktop/desktop_fixture.h"
#include "support/face_points.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;

TEST_F(DesktopTest, AWindowTooLargeForTheDisplaySaysSo) {
    auto player = Player({"--scale", "16", "--screen", "4096x4096"});
    EXPECT_EQ(player->Wait(20s), 1);
    const std::string err = player->err();
    EXPECT_NE(err.find("gyrola: cannot open a 65536x65536 window"), std::string::npos) << err;
    EXPECT_EQ(err.find("no display"), std::string::npos) << err;
}

TEST_F(DesktopTest, ASecondStartShowsTheFirstAndEnds) {
    auto first = Player();
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << first->err();
    auto second = Player();
    EXPECT_EQ(second->Wait(10s), 0) << second->err();
    EXPECT_EQ(x->Windows("Gyrola", 1s).size(), 1u);
    EXPECT_FALSE(first->Wait(0ms)) << "the first still runs";
}

// "Hide" from the main menu: the wheel stroked two steps down from "Explore", then the centre
// button.
TEST_F(DesktopTest, AHiddenPlayerShowsNothingAndComesBack) {
    auto first = Player();
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << first->err();
    const auto face = x->Grab(window);
    ASSERT_TRUE(face);
    std::vector<std::pair<int, int>> stroke;
    for (int degrees = 0; degrees <= 25; degrees += 5) {
        const POINT p = RingPoint(degrees);
        stroke.emplace_back(p.x, p.y);
    }
    ASSERT_TRUE(x->Drag(window, stroke));
    ASSERT_TRUE(x->Click(window, WHEEL_CENTRE.x, WHEEL_CENTRE.y));
    std::optional<Capture> hidden;
    for (int i = 0; i < 50 && !(hidden && AllBlack(*hidden)); ++i) {
        std::this_thread::sleep_for(100ms);
        hidden = x->Grab(window);
    }
    // With no window manager to iconify it, the window stays and shows nothing.
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(AllBlack(*hidden));

    // A click in it brings the player back, as the task bar would.
    ASSERT_TRUE(x->Click(window, 120, 160));
    std::optional<Capture> back;
    for (int i = 0; i < 50 && !(back && !AllBlack(*back)); ++i) {
        std::this_thread::sleep_for(100ms);
        back = x->Grab(window);
    }
    ASSERT_TRUE(back);
    EXPECT_FALSE(AllBlack(*back));
    EXPECT_FALSE(first->Wait(0ms)) << first->err();
}

}  // namespace
}  // namespace gyrola::test
