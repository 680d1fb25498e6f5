// The player in a real X server, in a test's own folders, with its window found once it shows
// the face.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "desktop/x_session.h"
#include "support/temp_dir.h"

namespace gyrola::test {

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        x = XSession::Start(&why, serverWidth, serverHeight);
        if (!x) GTEST_SKIP() << "no X server: " << why;
        std::filesystem::create_directories(dir.path() / "music");
        std::filesystem::create_directories(dir.path() / "run");
        // A session's runtime folder is its user's and closed to others.
        std::filesystem::permissions(dir.path() / "run", std::filesystem::perms::owner_all);
    }

    // The player on the server, in this test's folders, at scale 1 so that window pixels are
    // device pixels; `env` ("NAME=value") goes before the test's own settings. No session bus
    // unless `env` names one: a bus of the machine's is none of the test's business.
    std::unique_ptr<Process> Player(std::vector<std::string> args = {},
                                    std::vector<std::string> env = {}) {
        args.insert(args.begin(),
                    {GYROLA_EXECUTABLE, "--storage", (dir.path() / "music").string()});
        if (std::find(args.begin(), args.end(), "--scale") == args.end()) {
            args.insert(args.end(), {"--scale", "1"});
        }
        auto given = [&env](const std::string& name) {
            return std::any_of(env.begin(), env.end(),
                               [&](const std::string& e) { return e.starts_with(name + "="); });
        };
        for (std::string own :
             {"XDG_RUNTIME_DIR=" + (dir.path() / "run").string(),
              "XDG_CONFIG_HOME=" + (dir.path() / "config").string(), "HOME=" + dir.path().string(),
              std::string("SDL_AUDIODRIVER=dummy"),
              "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir.path() / "no-bus").string()}) {
            if (!given(own.substr(0, own.find('=')))) env.push_back(own);
        }
        return x->Spawn(args, env);
    }

    // The player's window once it shows the face.
    std::string FaceWindow() {
        const auto windows = x->Windows("Gyrola", std::chrono::seconds(10));
        if (windows.size() != 1) return {};
        for (int i = 0; i < 50; ++i) {
            if (const auto shot = x->Grab(windows[0]); shot && !AllBlack(*shot)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return windows[0];
    }

    static bool AllBlack(const Capture& c) {
        return std::all_of(c.pixels.begin(), c.pixels.end(),
                           [](std::uint32_t p) { return p == 0; });
    }

    // The headless player on `script`, browsing the same music as Player(), with settings and
    // runtime folders of its own under `folder`.
    std::unique_ptr<Process> Headless(const std::filesystem::path& script,
                                      const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder / "run");
        std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
        return x->Spawn({GYROLA_EXECUTABLE, "--storage", (dir.path() / "music").string(),
                         "--script", script.string()},
                        {"XDG_RUNTIME_DIR=" + (folder / "run").string(),
                         "XDG_CONFIG_HOME=" + (folder / "config").string(),
                         "HOME=" + dir.path().string(), "SDL_AUDIODRIVER=dummy"});
    }

    int serverWidth = 1024;  // the X server's screen, set before SetUp
    int serverHeight = 768;
    std::unique_ptr<XSession> x;
    TempDir dir;
};

}  // namespace gyrola::test
