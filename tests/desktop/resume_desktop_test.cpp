// The desktop's own ends keep what Quit keeps: the window's close button (a window manager's
// WM_DELETE_WINDOW), SIGTERM, SIGHUP and SIGINT end the desktop player as its main menu's Quit
// does, with the settings saved and the place written; the next start takes the track up
// paused where it was, in the same shuffled queue.
#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/desktop_fixture.h"
#include "e2e/face_input.h"
#include "support/png_reader.h"
#include "support/read_file.h"
#include "support/reference_picture.h"
#include "support/resume_album.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The middle of the play panel's text line: the queue's place, "n/m", between the times.
constexpr RECT QUEUE_PLACE = {100, PLAY_PANEL.bottom - 14, 140, PLAY_PANEL.bottom};

class ResumeDesktopTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        PlaceResumeAlbum(dir.path() / "music" / "Album");
        SeedFullVolume(dir.path() / "config");
    }

    // Works the window as a headless script would: taps and strokes with the pointer, keys by
    // their X names, waits in real time.
    bool Drive(const std::string& window, const std::string& script) {
        std::istringstream lines(script);
        std::vector<std::pair<int, int>> stroke;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string command;
            words >> command;
            int a = 0, b = 0;
            if (command == "wait") {
                words >> a;
                std::this_thread::sleep_for(std::chrono::milliseconds(a));
            } else if (command == "tap") {
                words >> a >> b;
                if (!x->Click(window, a, b)) return false;
            } else if (command == "down" || command == "move") {
                words >> a >> b;
                stroke.emplace_back(a, b);
            } else if (command == "up") {
                words >> a >> b;
                stroke.emplace_back(a, b);
                if (!x->Drag(window, stroke)) return false;
                stroke.clear();
            } else if (command == "key") {
                std::string name;
                words >> name;
                const std::string xName = name == "RETURN"  ? "Return"
                                          : name == "RIGHT" ? "Right"
                                          : name == "LEFT"  ? "Left"
                                          : name == "UP"    ? "Up"
                                                            : "Down";
                if (!x->Key(window, xName)) return false;
            }
        }
        return true;
    }

    // Waits until the resume record says `field` is `value`.
    bool RecordSays(const std::string& field, const std::string& value) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            if (ResumeField(dir.path() / "config", field) == value) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The headless player on `script` in the same folders, writing its screen and sound.
    std::unique_ptr<Process> HeadlessHere(const std::string& script, const fs::path& wav) {
        const fs::path file = dir.path() / "next.script";
        std::ofstream(file) << script;
        return x->Spawn(
            {GYROLA_EXECUTABLE, "--storage", (dir.path() / "music").string(), "--script",
             file.string(), "--audio-out", wav.string()},
            {"XDG_RUNTIME_DIR=" + (dir.path() / "run").string(),
             "XDG_CONFIG_HOME=" + (dir.path() / "config").string(), "HOME=" + dir.path().string()});
    }
};

TEST_F(ResumeDesktopTest, TheCloseButtonAndTheSessionsEndKeepWhatQuitKeeps) {
    // The headless player's picture of the third track paused at 1:23, for comparison.
    const fs::path reference = dir.path() / "reference";
    SeedFullVolume(reference);
    const fs::path at123 = dir.path() / "at123.png";
    {
        const fs::path file = dir.path() / "at123.script";
        std::ofstream(file) << ThirdTrackAt123() + "screenshot " + at123.string() + "\n";
        auto headless = x->Spawn(
            {GYROLA_EXECUTABLE, "--storage", (dir.path() / "music").string(), "--config-dir",
             (reference / "gyrola").string(), "--script", file.string()},
            {"XDG_RUNTIME_DIR=" + (dir.path() / "run").string(), "HOME=" + dir.path().string()});
        ASSERT_EQ(headless->Wait(60s), 0) << headless->err();
    }
    const auto want = ReadPng(at123);
    ASSERT_TRUE(want);

    const struct {
        const char* how;
        int signal;  // 0: the close button
        bool playing;
    } ends[] = {{"the close button", 0, false},
                {"SIGTERM", SIGTERM, true},
                {"SIGHUP", SIGHUP, true},
                {"SIGINT", SIGINT, true}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        fs::remove(dir.path() / "config" / "gyrola" / "resume");
        SeedFullVolume(dir.path() / "config");
        auto player = Player();
        const std::string window = FaceWindow();
        ASSERT_FALSE(window.empty()) << player->err();
        ASSERT_TRUE(Drive(window, ThirdTrackAt123()));
        ASSERT_TRUE(RecordSays("ms", std::to_string(kResumeSeekMs))) << player->err();
        if (end.playing) {
            ASSERT_TRUE(x->Key(window, "Right"));
            ASSERT_TRUE(RecordSays("paused", "0"));
            std::this_thread::sleep_for(1500ms);  // play on from 1:23 before the end
        }
        if (end.signal) {
            ASSERT_EQ(kill(player->pid(), end.signal), 0);
        } else {
            auto close = x->Spawn({GYROLA_WM_CLOSE, window});
            ASSERT_EQ(close->Wait(10s), 0) << close->err();
        }
        ASSERT_EQ(player->Wait(10s), 0) << player->err();
        const std::string settings = ReadFile(dir.path() / "config" / "gyrola" / "registry.reg");
        EXPECT_NE(settings.find("\"Shuffle\"=dword:00000001\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("\"LastPld\"=\"\\\\Album\\\\\"\n"), std::string::npos);
        const double ms = std::stod(ResumeField(dir.path() / "config", "ms").value_or("0"));
        if (end.playing) {
            EXPECT_GT(ms, kResumeSeekMs + 1000) << "the place at the end, written at the end";
        } else {
            EXPECT_EQ(ms, kResumeSeekMs);
        }

        // The next start: "Playing", the same track at 3/5 and its place; PLAY goes on there;
        // FORWARD plays the entry after it in the queue the desktop run shuffled.
        std::istringstream order(ResumeField(dir.path() / "config", "order").value_or(""));
        std::vector<int> indices;
        for (int i = 0; order >> i;) indices.push_back(i);
        ASSERT_EQ(indices.size(), 5u);
        const fs::path shot = dir.path() / "taken_up.png";
        const fs::path wav = dir.path() / "taken_up.wav";
        auto next = HeadlessHere("wait 300\n" + Turn(6) + CENTRE + "screenshot " + shot.string() +
                                     "\nkey RIGHT\nwait 1000\n" +
                                     Tap(RectMiddle(FORWARD_BUTTON.area)) + "wait 1000\n",
                                 wav);
        ASSERT_EQ(next->Wait(60s), 0) << next->err();
        const auto taken = ReadPng(shot);
        ASSERT_TRUE(taken);
        for (const RECT& area : {TRACK_PANEL, QUEUE_PLACE}) {
            EXPECT_TRUE(Crop(*taken, area).pixels == Crop(*want, area).pixels)
                << "the track and 3/5";
        }
        if (!end.playing) {
            EXPECT_TRUE(Crop(*taken, PLAY_PANEL).pixels == Crop(*want, PLAY_PANEL).pixels)
                << "at 1:23";
        }
        const auto heard = HeardTracks(WavLeft(wav));
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[0].track, indices[2]);
        EXPECT_NEAR(heard[0].StartMs(), ms, 100) << "went on where it ended";
        EXPECT_EQ(heard.back().track, indices[3]);
        EXPECT_LT(heard.back().StartMs(), 100);
    }
}

}  // namespace
}  // namespace gyrola::test
