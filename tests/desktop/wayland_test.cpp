// The desktop player on a Wayland compositor alone (weston, no XWayland), with only
// WAYLAND_DISPLAY to find it: its window shows what the headless player shows for the same
// input, takes the pointer and the keys, names itself "gyrola" to the compositor, and fills the
// output at its largest whole zoom with --fullscreen or F11.
#include <gtest/gtest.h>

#include "desktop/headless_match.h"
#include "desktop/wayland_session.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;
using Corner = std::pair<int, int>;

// The compositor's output: the face fits it twice over, at (60, 30).
constexpr int kOutputWidth = 600;
constexpr int kOutputHeight = 700;
constexpr Corner kZoomedCorner{60, 30};

class WaylandTest : public HeadlessMatchTest {
  protected:
    void SetUp() override {
        HeadlessMatchTest::SetUp();
        if (IsSkipped()) return;
        std::string why;
        wayland =
            WaylandSession::Start(*x, dir.path() / "wayland", kOutputWidth, kOutputHeight, &why);
        ASSERT_TRUE(wayland) << why;
        // What the headless player shows at the start, after the centre button, and after Down.
        shots = HeadlessShots(
            {COMPARE, Tap(WHEEL_CENTRE.x, WHEEL_CENTRE.y), COMPARE, Key("Down", "DOWN")});
        for (const auto& shot : shots) {
            faces.push_back(ReadPng(shot).value_or(device::Image{}));
            ASSERT_GT(faces.back().width, 0) << shot;
        }
    }

    // The player on the compositor, in this test's folders; the Wayland requests it makes are
    // written to its standard error.
    std::unique_ptr<Process> Player(std::vector<std::string> args,
                                    std::vector<std::string> env = {}) {
        args.insert(args.begin(),
                    {GYROLA_EXECUTABLE, "--storage", (dir.path() / "music").string()});
        env.insert(env.end(),
                   {"XDG_RUNTIME_DIR=" + (dir.path() / "run").string(),
                    "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                    "HOME=" + dir.path().string(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=",
                    "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir.path() / "no-bus").string(),
                    "WAYLAND_DEBUG=client"});
        return wayland->Spawn(args, env, dir.path());
    }

    // Waits up to ten seconds for the output to show `face` at `scale`, anywhere or at `at`.
    std::optional<Corner> WaitForFace(const device::Image& face, int scale,
                                      std::optional<Corner> at = std::nullopt) {
        for (int i = 0; i < 100; ++i) {
            if (const auto shot = wayland->Grab()) {
                if (const auto found = FindFace(*shot, face, scale, at)) return found;
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // Waits up to ten seconds for the player to fill the output: the compositor made its window
    // full screen at the output's size, and the output shows `face` at 2:1, centred on black.
    bool WaitForFullOutput(Process& player, const device::Image& face) {
        const std::string configured = ".configure(" + std::to_string(kOutputWidth) + ", " +
                                       std::to_string(kOutputHeight) + ",";
        for (int i = 0; i < 100; ++i) {
            if (i > 0) std::this_thread::sleep_for(100ms);
            const std::string log = player.err();
            const auto asked = log.find(".set_fullscreen(");
            if (asked == std::string::npos || log.find(configured, asked) == std::string::npos) {
                continue;
            }
            const auto shot = wayland->Grab();
            if (shot && FindFace(*shot, face, 2, kZoomedCorner) &&
                BlackAround(*shot, face, 2, kZoomedCorner)) {
                return true;
            }
        }
        return false;
    }

    // Clicks the point of the face at `scale` with its corner at `corner`, once the player's
    // window has seen the pointer arrive there (the compositor routes a click by the pointer's
    // last motion).
    bool Click(Process& player, Corner corner, POINT point, int scale) {
        const size_t before = PointerArrivals(player.err());
        if (!wayland->MovePointer(corner.first + point.x * scale + scale / 2,
                                  corner.second + point.y * scale + scale / 2)) {
            return false;
        }
        for (int i = 0; i < 100 && PointerArrivals(player.err()) == before; ++i) {
            std::this_thread::sleep_for(100ms);
        }
        return PointerArrivals(player.err()) > before && wayland->Click();
    }

    // The pointer events that tell a window where the pointer is, in its protocol log.
    static size_t PointerArrivals(const std::string& log) {
        size_t count = 0;
        for (size_t at = log.find("wl_pointer@"); at != std::string::npos;
             at = log.find("wl_pointer@", at + 1)) {
            const size_t end = log.find('(', at);
            const std::string_view event(log.data() + at, end - at);
            count += event.ends_with(".enter") || event.ends_with(".motion");
        }
        return count;
    }

    std::unique_ptr<WaylandSession> wayland;
    std::vector<std::filesystem::path> shots;
    std::vector<device::Image> faces;  // at the start, after the centre button, after Down
};

TEST_F(WaylandTest, TheWindowShowsTheFaceTakesClicksAndKeysAndFillsTheOutputOnF11) {
    // libdecor's title bar comes a moment after the first frame, and the compositor then moves
    // the window down by its height: without it the face stays where it first shows.
    auto player = Player({"--scale", "1"}, {"SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0"});
    const auto corner = WaitForFace(faces[0], 1);
    ASSERT_TRUE(corner) << "the window never showed the face\n" << player->err();
    ASSERT_TRUE(Click(*player, *corner, WHEEL_CENTRE, 1));
    EXPECT_TRUE(WaitForFace(faces[1], 1, corner)) << "after a click on the centre button";
    ASSERT_TRUE(wayland->Key("Down"));
    EXPECT_TRUE(WaitForFace(faces[2], 1, corner)) << "after Down";
    // F11 fills the output, and puts the window back.
    ASSERT_TRUE(wayland->Key("F11"));
    ASSERT_TRUE(WaitForFullOutput(*player, faces[2])) << "after F11";
    ASSERT_TRUE(wayland->Key("F11"));
    EXPECT_TRUE(WaitForFace(faces[2], 1)) << "after F11 again";
    EXPECT_FALSE(player->Wait(0ms)) << player->err();
    // The compositor knows the window by the desktop entry's name.
    EXPECT_NE(player->err().find(".set_app_id(\"gyrola\")"), std::string::npos);
}

TEST_F(WaylandTest, FullscreenFillsTheOutputAtTheLargestWholeZoom) {
    auto player = Player({"--fullscreen"});
    ASSERT_TRUE(WaitForFullOutput(*player, faces[0]))
        << "the output never showed the face at 2:1, centred on black\n"
        << player->err();
    ASSERT_TRUE(Click(*player, kZoomedCorner, WHEEL_CENTRE, 2));
    EXPECT_TRUE(WaitForFace(faces[1], 2, kZoomedCorner)) << "after a click on the centre button";
    EXPECT_FALSE(player->Wait(0ms)) << player->err();
}

// With both an X server and a Wayland compositor named, the window opens on X, as it always did.
TEST_F(WaylandTest, WithBothDisplaysTheWindowOpensOnX) {
    std::vector<std::string> env =
        x->Env({"XDG_RUNTIME_DIR=" + (dir.path() / "run").string(),
                "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                "HOME=" + dir.path().string(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=",
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir.path() / "no-bus").string(),
                "WAYLAND_DEBUG=client"});
    env.push_back("WAYLAND_DISPLAY=" + wayland->socket().string());
    Process player(
        {GYROLA_EXECUTABLE, "--storage", (dir.path() / "music").string(), "--scale", "1"}, env,
        dir.path());
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player.err();
    ExpectShows(window, shots[0], {0, 0, 240, 320}, "on X");
    EXPECT_EQ(player.err().find("xdg_toplevel"), std::string::npos) << "no window on Wayland";
}

}  // namespace
}  // namespace gyrola::test
