// The power cut: the player killed outright (SIGKILL) while it plays, pauses and saves. The
// next start takes up the last record written, at most 15 s of play behind; and whenever it is
// killed, registry.reg and the resume record are each the old file or the new one, whole, and
// the player starts.
#include <signal.h>

#include <random>
#include <thread>

#include "e2e_run.h"
#include "face_input.h"
#include "support/process.h"
#include "support/resume_album.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kWriteEveryMs = 15'000;

class ResumeKillTest : public E2eTest {
  protected:
    void SetUp() override {
        PlaceResumeAlbum(dir.path() / "music" / "Album");
        SeedFullVolume(Config());
        fs::create_directories(dir.path() / "run");
    }
    fs::path Config() const { return dir.path() / "config"; }
    fs::path Folder() const { return Config() / "gyrola"; }

    // The player on `script` in the background, in the test's own folders.
    std::unique_ptr<Process> Start(const std::string& script, const fs::path& wav) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view var(*e);
            for (const char* own : {"XDG_", "HOME=", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_"}) {
                if (var.starts_with(own)) goto skip;
            }
            env.emplace_back(var);
        skip:;
        }
        env.push_back("XDG_RUNTIME_DIR=" + (dir.path() / "run").string());
        env.push_back("XDG_CONFIG_HOME=" + Config().string());
        env.push_back("HOME=" + dir.path().string());
        return std::make_unique<Process>(
            std::vector<std::string>{GYROLA_EXECUTABLE, "--storage",
                                     (dir.path() / "music").string(), "--script",
                                     Script(script).string(), "--audio-out", wav.string()},
            env, dir.path());
    }
};

TEST_F(ResumeKillTest, AKillWhilePlayingIsTakenUpFromTheLastWrite) {
    const std::string settings = ReadFile(Folder() / "registry.reg");
    // Play on from 1:23 into the queue's next track; killed once a write of that track has
    // come at 15 s of play or later.
    auto player = Start(ThirdTrackAt123() + "key RIGHT\nwait 600000\n", dir.path() / "killed.wav");
    const auto end = std::chrono::steady_clock::now() + 60s;
    const auto written = [&] { return std::stod(ResumeField(Config(), "ms").value_or("0")); };
    while (written() < kWriteEveryMs || written() >= kResumeSeekMs) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << player->err();
        ASSERT_FALSE(player->Wait(0ms)) << "ended before it was killed: " << player->err();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(kill(player->pid(), SIGKILL), 0);
    player->Wait(10s);
    // A WAV is written beside its name until the run ends: a killed run leaves it there.
    fs::path partial;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().starts_with(".killed.wav")) partial = entry.path();
    }
    const auto killed = HeardTracks(WavLeft(partial));
    ASSERT_FALSE(killed.empty());
    EXPECT_EQ(ReadFile(Folder() / "registry.reg"), settings) << "the last saved settings";

    const Outcome o = Run(
        {"--script", Script("wait 300\n" + Turn(6) + CENTRE + "key RIGHT\nwait 1000\n").string(),
         "--audio-out", (dir.path() / "taken_up.wav").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto takenUp = HeardTracks(WavLeft(dir.path() / "taken_up.wav"));
    ASSERT_FALSE(takenUp.empty());
    EXPECT_EQ(takenUp[0].track, killed.back().track);
    // The killed run's WAV lacks what its file buffer still held: a few tens of milliseconds.
    EXPECT_LE(takenUp[0].StartMs(), killed.back().EndMs() + 250);
    EXPECT_GE(takenUp[0].StartMs(), killed.back().EndMs() - kWriteEveryMs - 1000)
        << "at most one write interval (and its tick) behind";
}

// A record is whole: its first and last lines and every field.
bool WholeRecord(const std::string& text) {
    if (!text.starts_with("Gyrola resume 1\n") || !text.ends_with("\nend\n")) return false;
    for (const char* field :
         {"\nfolder=", "\norder=", "\nposition=", "\nfile=", "\nms=", "\npaused="}) {
        if (text.find(field) == std::string::npos) return false;
    }
    return true;
}

// Every setting, the volume as the run left it.
bool WholeSettings(const std::string& text, int volume) {
    char line[32];
    std::snprintf(line, sizeof line, "\"Volume\"=dword:%08x\n", volume);
    if (text.find(line) == std::string::npos) return false;
    for (const char* name : {"\"Shuffle\"=", "\"Repeat\"=", "\"BackLight\"=", "\"Shell\"=",
                             "\"LastPld\"=\"\\\\Album\\\\\"\n"}) {
        if (text.find(name) == std::string::npos) return false;
    }
    return true;
}

TEST_F(ResumeKillTest, AHundredKillsNeverLeaveATornFile) {
    // Each run: the album's first track, a volume of its own, a pause and a resume, 20 s of
    // play, and Quit, the sixth entry of the main menu once a folder was played.
    const auto session = [](int volumeSteps) {
        std::string script = "wait 300\n" + CENTRE + CENTRE + CENTRE + "key UP\n";
        for (int i = 0; i < 20; ++i) script += "key UP\n";
        for (int i = 0; i < volumeSteps; ++i) script += "key DOWN\n";
        return script + "wait 3000\nkey RIGHT\nwait 2000\nkey RIGHT\nwait 20000\n" + MENU + MENU +
               MENU + Turn(5) + CENTRE;
    };
    std::ofstream(Folder() / "registry.reg", std::ios::app) << "\"LastPld\"=\"\\\\Album\\\\\"\n";
    // A whole run first: how long one takes here.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(Start(session(0), "/dev/null")->Wait(60s), 0);
    const auto whole = std::chrono::steady_clock::now() - began;

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::uniform_int_distribution<long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
    for (int n = 1; n <= 100; ++n) {
        SCOPED_TRACE("kill " + std::to_string(n));
        const std::string oldSettings = ReadFile(Folder() / "registry.reg");
        const std::string oldRecord = ReadFile(Folder() / "resume");
        const int steps = n % 20;
        auto player = Start(session(steps), "/dev/null");
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(player->pid(), SIGKILL);
        player->Wait(10s);
        const std::string settings = ReadFile(Folder() / "registry.reg");
        const std::string record = ReadFile(Folder() / "resume");
        EXPECT_TRUE(settings == oldSettings || WholeSettings(settings, 5 * steps)) << settings;
        EXPECT_TRUE(record == oldRecord || WholeRecord(record)) << record;
        EXPECT_EQ(player->err().find("moved"), std::string::npos) << player->err();
        if (HasFailure()) return;
    }
    const Outcome o = Run({"--script", Script("wait 300\n").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err.find("moved"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace gyrola::test
