// The desktop window in a real X server: what fails to open says why, a second start finds
// the first, and a hidden player gets out of the way and comes back.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/x_session.h"
#include "support/png_reader.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        x = XSession::Start(&why);
        if (!x) GTEST_SKIP() << "no X server: " << why;
        std::filesystem::create_directories(dir.path() / "music");
        std::filesystem::create_directories(dir.path() / "run");
    }

    // The player on the server, in this test's folders, at scale 1 so that window pixels are
    // device pixels.
    std::unique_ptr<Process> Player(std::vector<std::string> args = {}) {
        args.insert(args.begin(),
                    {GYROLA_EXECUTABLE, "--storage", (dir.path() / "music").string()});
        if (std::find(args.begin(), args.end(), "--scale") == args.end()) {
            args.insert(args.end(), {"--scale", "1"});
        }
        return x->Spawn(args, {"XDG_RUNTIME_DIR=" + (dir.path() / "run").string(),
                               "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                               "HOME=" + dir.path().string(), "SDL_AUDIODRIVER=dummy"});
    }

    // The player's window once it shows the face.
    std::string FaceWindow() {
        const auto windows = x->Windows("Gyrola", 10s);
        if (windows.size() != 1) return {};
        for (int i = 0; i < 50; ++i) {
            if (const auto shot = x->Grab(windows[0]); shot && !AllBlack(*shot)) break;
            std::this_thread::sleep_for(100ms);
        }
        return windows[0];
    }

    static bool AllBlack(const Capture& c) {
        return std::all_of(c.pixels.begin(), c.pixels.end(),
                           [](std::uint32_t p) { return p == 0; });
    }

    std::unique_ptr<XSession> x;
    TempDir dir;
};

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
    ASSERT_TRUE(
        x->Drag(window, {{190, 220}, {190, 226}, {189, 232}, {188, 238}, {186, 244}, {183, 250}}));
    ASSERT_TRUE(x->Click(window, 120, 220));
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
