// The desktop window in a real X server: what fails to open says why, a second start finds
// the first, a hidden player gets out of the way and comes back, and a held key moves the list
// while it is held.
#include <gtest/gtest.h>

#include <fstream>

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

// The list area of a capture, rows `first` to `last` (0 is the top row).
std::vector<std::uint32_t> ListRows(const Capture& c, int first, int last) {
    std::vector<std::uint32_t> rows;
    for (int y = LIST_PANEL.top + first * LIST_ITEM_HEIGHT;
         y < LIST_PANEL.top + (last + 1) * LIST_ITEM_HEIGHT; ++y) {
        for (int x = LIST_PANEL.left; x < LIST_PANEL.right; ++x) rows.push_back(c.At(x, y));
    }
    return rows;
}

// The window once it shows the same picture twice 300 ms apart, within `timeout`.
std::optional<Capture> Settled(XSession& x, const std::string& window,
                               std::chrono::milliseconds timeout) {
    auto last = x.Grab(window);
    for (auto waited = 0ms; waited < timeout; waited += 300ms) {
        std::this_thread::sleep_for(300ms);
        auto now = x.Grab(window);
        if (now && last && now->pixels == last->pixels) return now;
        last = now;
    }
    return std::nullopt;
}

// Down held on a folder of 300 tracks: the desktop repeats it faster than the player's 100 ms
// list steps. The list moves while the key is held and stops when it comes up, with no backlog.
TEST_F(DesktopTest, AHeldKeyMovesTheListWhileHeldAndStopsAtItsRelease) {
    std::filesystem::create_directories(dir.path() / "music" / "Many");
    for (int i = 0; i < 300; ++i) {
        std::ofstream(dir.path() / "music" / "Many" /
                      ("Track " + std::to_string(1000 + i) + ".mp3"))
            << "x";
    }
    auto player = Player();
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player->err();
    ASSERT_TRUE(x->Key(window, "Return"));  // Explore
    ASSERT_TRUE(Settled(*x, window, 10s));
    ASSERT_TRUE(x->Key(window, "Return"));  // Many
    const auto listed = Settled(*x, window, 10s);
    ASSERT_TRUE(listed);

    ASSERT_TRUE(x->HoldKey(window, "Down", true));
    std::vector<std::vector<std::uint32_t>> seen = {ListRows(*listed, 0, 4)};
    std::optional<Capture> lastHeld;
    for (const auto end = std::chrono::steady_clock::now() + 3s;
         std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(200ms);
        lastHeld = x->Grab(window);
        if (lastHeld && ListRows(*lastHeld, 0, 4) != seen.back()) {
            seen.push_back(ListRows(*lastHeld, 0, 4));
        }
    }
    ASSERT_TRUE(x->HoldKey(window, "Down", false));
    EXPECT_GE(seen.size(), 5u) << "the list moved while the key was held";

    // Settled at once: the last rows seen held are the rows shown now, or a step or two above
    // them (a step under way as the key came up); a backlog of repeats would run on for
    // seconds. The selected bottom row is left out.
    const auto released = Settled(*x, window, 10s);
    ASSERT_TRUE(released && lastHeld);
    bool near = false;
    for (int steps = 0; steps <= 2; ++steps) {
        near = near || ListRows(*released, 0, 3 - steps) == ListRows(*lastHeld, steps, 3);
    }
    EXPECT_TRUE(near);
    EXPECT_FALSE(player->Wait(0ms)) << player->err();
}

}  // namespace
}  // namespace gyrola::test
