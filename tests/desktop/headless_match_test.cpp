// The desktop window and the headless player, given the same input, show the same pixels: the
// mouse on the wheel and the buttons, the keys and the mouse wheel reach the player as the
// script's pen and key events do.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "desktop/desktop_fixture.h"
#include "support/face_points.h"
#include "support/png_reader.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One input, as a script line for the headless player and as the same act in the window. A
// step without an act is a point where both pictures are compared. A step that settles is a
// key or a notch: a list step by either settles for a moment in which the player drops the
// pen input that arrives, as the device does, and so does a stroke's list step. Its window is
// compared once it shows the step, and then left to settle, so that the next stroke or tap is
// not dropped in a busy run.
struct Step {
    std::string script;
    std::function<bool(XSession&, const std::string& window)> act;
    bool settles = false;
};

Step Tap(int x, int y) {
    return {"tap " + std::to_string(x) + " " + std::to_string(y) + "\n",
            [=](XSession& x11, const std::string& w) { return x11.Click(w, x, y); }};
}

const Step CENTRE = Tap(WHEEL_CENTRE.x, WHEEL_CENTRE.y);
const Step MENU = Tap(RectMiddle(MENU_BUTTON.area).x, RectMiddle(MENU_BUTTON.area).y);

// A stroke along the wheel's ring from its left by 12 degrees: one list step, down the list
// when clockwise. One step a stroke, for after a step the player drops the pen moves already
// queued, which in a busy window may be the stroke's next ones.
Step Stroke(bool down) {
    const POINT to = RingPoint(180.0 + (down ? 12.0 : -12.0));
    const POINT from = RingPoint(180.0);
    const std::string end = std::to_string(to.x) + " " + std::to_string(to.y) + "\n";
    const std::string start = std::to_string(from.x) + " " + std::to_string(from.y);
    return {"down " + start + "\nmove " + end + "up " + end,
            [=](XSession& x11, const std::string& w) {
                return x11.Drag(w, {{from.x, from.y}, {to.x, to.y}});
            },
            true};
}

Step Key(const std::string& xName, const std::string& scriptName) {
    return {"key " + scriptName + "\n",
            [=](XSession& x11, const std::string& w) { return x11.Key(w, xName); }, true};
}

// One notch of the mouse wheel over the LCD: a wheel step, as the Up and Down keys are.
Step Notch(bool down) {
    return {down ? "key DOWN\n" : "key UP\n",
            [=](XSession& x11, const std::string& w) { return x11.Wheel(w, 120, 80, down); }, true};
}

const Step COMPARE = {"", nullptr};

class HeadlessMatchTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        fs::copy(fs::path(GYROLA_SOURCE_DIR) / "demo", dir.path() / "music",
                 fs::copy_options::recursive);
    }

    // The headless player's screenshots at each compare point of `steps`, in its own settings
    // and runtime folders.
    std::vector<fs::path> HeadlessShots(const std::vector<Step>& steps) {
        std::string script = "wait 300\n";
        std::vector<fs::path> shots;
        for (const Step& step : steps) {
            script += step.script;
            if (!step.act || step.settles) {
                shots.push_back(dir.path() / ("headless" + std::to_string(shots.size()) + ".png"));
                script += "screenshot " + shots.back().string() + "\n";
            }
        }
        const fs::path file = dir.path() / "input.script";
        std::ofstream(file) << script << "close\n";
        auto run = Headless(file);
        EXPECT_EQ(run->Wait(60s), 0) << run->err();
        return shots;
    }

    // Plays `steps` in the window, and at each compare point waits for it to show what the
    // headless player showed.
    void ExpectTheSamePictures(const std::vector<Step>& steps) {
        const auto shots = HeadlessShots(steps);
        auto player = Player();
        const std::string window = FaceWindow();
        ASSERT_FALSE(window.empty()) << player->err();
        size_t compared = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].act) {
                ASSERT_TRUE(steps[i].act(*x, window)) << "step " << i << ": " << steps[i].script;
                if (!steps[i].settles) continue;
            }
            const auto expected = ReadPng(shots[compared]);
            ASSERT_TRUE(expected) << shots[compared];
            ExpectShows(window, *expected, i);
            ++compared;
            if (steps[i].settles) std::this_thread::sleep_for(SETTLE);
        }
        EXPECT_FALSE(player->Wait(0ms)) << player->err();
    }

  private:
    // Three times the longest a list step settles for.
    static constexpr auto SETTLE = 300ms;

    void ExpectShows(const std::string& window, const device::Image& expected, size_t step) {
        std::optional<Capture> shot;
        for (int i = 0; i < 50; ++i) {
            shot = x->Grab(window);
            if (shot && shot->pixels == expected.pixels) return;
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(shot) << "no capture after step " << step;
        ASSERT_EQ(shot->width, expected.width);
        ASSERT_EQ(shot->height, expected.height);
        int differing = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < expected.height; ++y) {
            for (int x0 = 0; x0 < expected.width; ++x0) {
                if (shot->At(x0, y) == expected.pixels[y * expected.width + x0]) continue;
                if (differing++ == 0) firstX = x0, firstY = y;
            }
        }
        ADD_FAILURE() << "after step " << step << ": " << differing
                      << " pixels differ from the headless screenshot, the first at (" << firstX
                      << ", " << firstY << ")";
    }
};

// Into the demo library by the centre button and strokes of the wheel, into a folder by
// Enter, down its list by a mouse wheel notch and the Down key; back out by the MENU button
// and the Left key.
TEST_F(HeadlessMatchTest, BrowsingWithMouseAndKeysShowsWhatTheHeadlessPlayerShows) {
    ExpectTheSamePictures({COMPARE, CENTRE, Stroke(true), Stroke(true), Key("Return", "RETURN"),
                           Notch(true), Key("Down", "DOWN"), COMPARE, Notch(false), MENU,
                           Stroke(false), COMPARE, Key("Left", "LEFT"), COMPARE});
}

// Settings, Skins, Classic, by keys, wheel and buttons; back to the main menu, up to Explore,
// and the folders in the new skin. The first comparison waits for the window to show its
// start, so that no key reaches it before it is ready for keys.
TEST_F(HeadlessMatchTest, TheSkinMenuShowsWhatTheHeadlessPlayerShows) {
    ExpectTheSamePictures({COMPARE, Key("Down", "DOWN"), Key("Return", "RETURN"), Stroke(true),
                           CENTRE, COMPARE, Notch(false), Key("Return", "RETURN"), COMPARE,
                           Key("Left", "LEFT"), Key("Left", "LEFT"), Key("Up", "UP"), CENTRE,
                           COMPARE});
}

}  // namespace
}  // namespace gyrola::test
