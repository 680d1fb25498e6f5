// The desktop window and the headless player given the same input: each input as a script line
// for the headless player and as the same act in the window, and the window compared, where
// asked, with the headless player's screenshot.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "support/face_points.h"
#include "support/png_reader.h"

namespace gyrola::test {

// One input. A step without an act is a point where both pictures are compared. A step that
// settles is a key or a notch: a list step by either settles for a moment in which the player
// drops the pen input that arrives, as the device does, and so does a stroke's list step. Its
// window is compared once it shows the step, and then left to settle, so that the next stroke
// or tap is not dropped in a busy run. Only `area` of the window is compared: a step whose
// picture elsewhere still changes (a play position counting on) names the part that matters.
struct Step {
    std::string script;
    std::function<bool(XSession&, const std::string& window)> act;
    bool settles = false;
    RECT area = {0, 0, 240, 320};
};

inline Step Tap(int x, int y) {
    return {"tap " + std::to_string(x) + " " + std::to_string(y) + "\n",
            [=](XSession& x11, const std::string& w) { return x11.Click(w, x, y); }};
}

// A key by its X name in the window and its script name for the headless player.
inline Step Key(const std::string& xName, const std::string& scriptName) {
    return {"key " + scriptName + "\n",
            [=](XSession& x11, const std::string& w) { return x11.Key(w, xName); }, true};
}

// A key of the desktop that the headless player has no key for, against what the player does
// by hand to the same end (`script`).
inline Step DesktopKey(const std::string& xName, const std::string& script) {
    return {script, [=](XSession& x11, const std::string& w) { return x11.Key(w, xName); }, true};
}

inline const Step COMPARE = {"", nullptr};

class HeadlessMatchTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        std::filesystem::copy(std::filesystem::path(GYROLA_SOURCE_DIR) / "demo",
                              dir.path() / "music", std::filesystem::copy_options::recursive);
    }

    // The headless player's screenshots at each compare point of `steps`, in settings and
    // runtime folders of its own for each run.
    std::vector<std::filesystem::path> HeadlessShots(const std::vector<Step>& steps) {
        const std::string run = "headless" + std::to_string(++headlessRuns_);
        const auto folder = dir.path() / run;
        std::filesystem::create_directories(folder);
        std::string script = "wait 300\n";
        std::vector<std::filesystem::path> shots;
        for (const Step& step : steps) {
            script += step.script;
            if (!step.act || step.settles) {
                shots.push_back(folder / (std::to_string(shots.size()) + ".png"));
                script += "screenshot " + shots.back().string() + "\n";
            }
        }
        const auto file = folder / "input.script";
        std::ofstream(file) << script << "close\n";
        auto player = Headless(file, folder);
        EXPECT_EQ(player->Wait(std::chrono::seconds(60)), 0) << player->err();
        return shots;
    }

    // Plays `steps` in the window of a player started with `args`, and at each compare point
    // waits for it to show what the headless player showed.
    void ExpectTheSamePictures(const std::vector<Step>& steps,
                               const std::vector<std::string>& args = {}) {
        const auto shots = HeadlessShots(steps);
        auto player = Player(args);
        const std::string window = FaceWindow();
        ASSERT_FALSE(window.empty()) << player->err();
        ExpectSteps(window, steps, shots);
        EXPECT_FALSE(player->Wait(std::chrono::milliseconds(0))) << player->err();
    }

    // Plays `steps` in `window`, and at each compare point waits for it to show what the
    // headless player showed in `shots` (as HeadlessShots made them).
    void ExpectSteps(const std::string& window, const std::vector<Step>& steps,
                     const std::vector<std::filesystem::path>& shots) {
        size_t compared = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].act) {
                ASSERT_TRUE(steps[i].act(*x, window)) << "step " << i << ": " << steps[i].script;
                if (!steps[i].settles) continue;
            }
            ExpectShows(window, shots[compared], steps[i].area, "step " + std::to_string(i));
            ++compared;
            if (steps[i].settles) std::this_thread::sleep_for(SETTLE);
        }
    }

    // Waits up to five seconds for `area` of the window to show what it shows in the
    // screenshot `expected`.
    void ExpectShows(const std::string& window, const std::filesystem::path& expected,
                     const RECT& area, const std::string& when) {
        const auto want = ReadPng(expected);
        ASSERT_TRUE(want) << expected;
        std::optional<Capture> shot;
        int differing = 0;
        int firstX = -1, firstY = -1;
        for (int i = 0; i < 50; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            shot = x->Grab(window);
            if (!shot || shot->width != want->width || shot->height != want->height) continue;
            differing = 0;
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x0 = area.left; x0 < area.right; ++x0) {
                    if (shot->At(x0, y) == want->pixels[y * want->width + x0]) continue;
                    if (differing++ == 0) firstX = x0, firstY = y;
                }
            }
            if (differing == 0) return;
        }
        ASSERT_TRUE(shot) << "no capture " << when;
        ASSERT_EQ(shot->width, want->width) << when;
        ASSERT_EQ(shot->height, want->height) << when;
        ADD_FAILURE() << when << ": " << differing
                      << " pixels differ from the headless screenshot, the first at (" << firstX
                      << ", " << firstY << ")";
    }

  private:
    // Three times the longest a list step settles for.
    static constexpr auto SETTLE = std::chrono::milliseconds(300);
    int headlessRuns_ = 0;
};

}  // namespace gyrola::test
