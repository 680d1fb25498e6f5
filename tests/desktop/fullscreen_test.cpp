// The player filling the display (--fullscreen, F11): the face at the largest whole zoom that
// fits, centred on black, and a click at a button's place on the zoomed face presses it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop/desktop_fixture.h"
#include "support/face_points.h"
#include "support/png_reader.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An X screen and where the face shows on it.
struct Display {
    int width, height;  // the screen
    int x, y, scale;    // the face's top-left corner and zoom
};

void PrintTo(const Display& d, std::ostream* out) {
    *out << d.width << "x" << d.height << ": face at (" << d.x << ", " << d.y << ") x" << d.scale;
}

// The pixels of `shot` that differ from `face` shown at `scale` with its corner at (x, y) on
// black.
int Differing(const Capture& shot, const device::Image& face, int x, int y, int scale) {
    int differing = 0;
    for (int row = 0; row < shot.height; ++row) {
        for (int column = 0; column < shot.width; ++column) {
            const int fx = column - x >= 0 ? (column - x) / scale : -1;
            const int fy = row - y >= 0 ? (row - y) / scale : -1;
            const bool onFace = fx >= 0 && fy >= 0 && fx < face.width && fy < face.height;
            const std::uint32_t expected = onFace ? face.pixels[fy * face.width + fx] : 0;
            differing += shot.At(column, row) != expected;
        }
    }
    return differing;
}

class FullscreenTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        fs::copy(fs::path(GYROLA_SOURCE_DIR) / "demo", dir.path() / "music",
                 fs::copy_options::recursive);
        // What the headless player shows at the start, and after the centre button chose
        // "Explore".
        const fs::path script = dir.path() / "reference.script";
        std::ofstream(script) << "wait 300\nscreenshot " << (dir.path() / "start.png").string()
                              << "\ntap " << WHEEL_CENTRE.x << " " << WHEEL_CENTRE.y
                              << "\nscreenshot " << (dir.path() / "explore.png").string()
                              << "\nclose\n";
        auto run = Headless(script, dir.path() / "headless");
        ASSERT_EQ(run->Wait(60s), 0) << run->err();
        start = ReadPng(dir.path() / "start.png");
        explore = ReadPng(dir.path() / "explore.png");
        ASSERT_TRUE(start && explore);
    }

    // Waits for the window to be `width` x `height` at (0, 0) of the screen and to show
    // `face` at `scale` with its corner at (x, y).
    void ExpectShows(const std::string& window, const device::Image& face, const Display& d,
                     const char* when) {
        std::optional<Capture> shot;
        std::string geometry;
        const std::string place = "X=0\nY=0\nWIDTH=" + std::to_string(d.width) +
                                  "\nHEIGHT=" + std::to_string(d.height) + "\n";
        for (int i = 0; i < 50; ++i) {
            geometry = x->Tool({"xdotool", "getwindowgeometry", "--shell", window}).value_or("");
            shot = x->Grab(window);
            if (geometry.find(place) != std::string::npos && shot && shot->width == d.width &&
                shot->height == d.height && Differing(*shot, face, d.x, d.y, d.scale) == 0) {
                return;
            }
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_NE(geometry.find(place), std::string::npos) << when << ":\n" << geometry;
        ASSERT_TRUE(shot) << when;
        ASSERT_EQ(std::pair(shot->width, shot->height), std::pair(d.width, d.height)) << when;
        ADD_FAILURE() << when << ": " << Differing(*shot, face, d.x, d.y, d.scale)
                      << " pixels differ from the headless screenshot at scale " << d.scale
                      << ", centred";
    }

    std::optional<device::Image> start;
    std::optional<device::Image> explore;
};

class FullscreenSizesTest : public FullscreenTest, public ::testing::WithParamInterface<Display> {
  protected:
    FullscreenSizesTest() {
        serverWidth = GetParam().width;
        serverHeight = GetParam().height;
    }
};

TEST_P(FullscreenSizesTest, TheFaceFillsTheScreenAndTakesClicksAtItsZoom) {
    const Display d = GetParam();
    auto player = Player({"--fullscreen"});
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player->err();
    ExpectShows(window, *start, d, "at the start");
    const int s = d.scale;
    ASSERT_TRUE(
        x->Click(window, d.x + WHEEL_CENTRE.x * s + s / 2, d.y + WHEEL_CENTRE.y * s + s / 2));
    ExpectShows(window, *explore, d, "after a click on the centre button");
    EXPECT_FALSE(player->Wait(0ms)) << player->err();
}

INSTANTIATE_TEST_SUITE_P(Screens, FullscreenSizesTest,
                         ::testing::Values(Display{240, 320, 0, 0, 1}, Display{480, 640, 0, 0, 2},
                                           Display{1024, 768, 272, 64, 2}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// F11 fills the screen from the window and puts the window back; the face takes clicks at
// either size.
TEST_F(FullscreenTest, F11TogglesFullScreen) {
    auto player = Player();
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player->err();
    ASSERT_TRUE(x->Key(window, "F11"));
    ExpectShows(window, *start, {1024, 768, 272, 64, 2}, "after F11");
    ASSERT_TRUE(x->Key(window, "F11"));
    std::optional<Capture> shot;
    for (int i = 0; i < 50 && !(shot && shot->width == 240 && shot->height == 320); ++i) {
        std::this_thread::sleep_for(100ms);
        shot = x->Grab(window);
    }
    ASSERT_TRUE(shot);
    ASSERT_EQ(std::pair(shot->width, shot->height), std::pair(240, 320));
    ASSERT_TRUE(x->Click(window, WHEEL_CENTRE.x, WHEEL_CENTRE.y));
    for (int i = 0; i < 50 && !(shot && Differing(*shot, *explore, 0, 0, 1) == 0); ++i) {
        std::this_thread::sleep_for(100ms);
        shot = x->Grab(window);
    }
    ASSERT_TRUE(shot);
    EXPECT_EQ(Differing(*shot, *explore, 0, 0, 1), 0) << "back in the window at scale 1";
}

}  // namespace
}  // namespace gyrola::test
