// The desktop's media controls, end to end: the desktop player under a real X server on a
// private session bus, driven by playerctl and busctl as a sound menu or a status bar would
// drive it, with its sound written by SDL's disk audio. Every command ends where the player's
// own buttons end (the window against the headless player's screenshots), the sound stops and
// comes back, the bus tells what changed, and the next Quit keeps the settings set from there.
// The desktop's own keys (Space, Escape, Backspace, the media keys) are the device's keys.
#include <chrono>
#include <cstdint>
#include <sstream>

#include "desktop/headless_match.h"
#include "support/session_bus.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const POINT FORWARD = RectMiddle(FORWARD_BUTTON.area);
const POINT BACK = RectMiddle(BACK_BUTTON.area);
const std::string TAP_FORWARD =
    "tap " + std::to_string(FORWARD.x) + " " + std::to_string(FORWARD.y) + "\n";
const std::string TAP_BACK = "tap " + std::to_string(BACK.x) + " " + std::to_string(BACK.y) + "\n";
constexpr RECT WINDOW = {0, 0, 240, 320};

// What the disk audio adds as the run goes: sound or silence, by 16-bit samples (zeros while
// nothing plays, music well above them). A file the output opens again starts from nothing.
class DiskAudio {
  public:
    explicit DiskAudio(fs::path file) : file_(std::move(file)) {}

    // Waits until music is heard.
    bool Music(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (LoudSamples() > 100) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Waits until nothing loud has come for `quiet` on end: what was already on its way out
    // when the music stopped may still come first.
    bool Silence(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end) {
            if (LoudSamples() > 0) since = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - since >= quiet) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

  private:
    // Loud samples among those added since the last call.
    int LoudSamples() {
        std::error_code failed;
        const auto size = fs::file_size(file_, failed);
        if (failed) return 0;
        if (size < read_) read_ = 0;
        std::ifstream in(file_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(read_));
        std::string bytes(size - read_, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const auto got = static_cast<size_t>(in.gcount()) & ~size_t{1};
        read_ += got;
        int loud = 0;
        for (size_t i = 0; i < got; i += 2) {
            const auto sample =
                static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                          (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
            if (sample > 1000 || sample < -1000) ++loud;
        }
        return loud;
    }

    fs::path file_;
    std::uintmax_t read_ = 0;
};

class MediaControlTest : public HeadlessMatchTest {
  protected:
    void SetUp() override {
        HeadlessMatchTest::SetUp();
        if (IsSkipped()) return;
        std::string why;
        bus = SessionBus::Start(&why);
        if (!bus) GTEST_SKIP() << "no session bus: " << why;
    }

    // A tool on the test's bus, run to its end: its output, or nothing when it fails.
    std::optional<std::string> OnBus(const std::vector<std::string>& args) {
        auto tool = x->Spawn(args, {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()});
        if (tool->Wait(10s) != 0) return std::nullopt;
        std::string out = tool->out();
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    std::optional<std::string> Playerctl(const std::vector<std::string>& args) {
        std::vector<std::string> command = {"playerctl", "--player=gyrola"};
        command.insert(command.end(), args.begin(), args.end());
        return OnBus(command);
    }
    // Waits until `playerctl ARGS` answers `want`.
    bool Answers(const std::vector<std::string>& args, const std::string& want) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        do {
            if (Playerctl(args) == want) return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Waits for a signal of the player not heard before: `member` with `text` in its line of
    // busctl's monitor.
    bool Heard(const std::string& member, const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        do {
            std::istringstream lines(monitor->out());
            std::string line;
            for (int n = 0; std::getline(lines, line); ++n) {
                if (n < heard_ || line.find("\"member\":\"" + member + "\"") == std::string::npos ||
                    line.find(text) == std::string::npos) {
                    continue;
                }
                heard_ = n + 1;
                return true;
            }
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    std::unique_ptr<SessionBus> bus;
    std::unique_ptr<Process> monitor;  // busctl's monitor of the player, one JSON line a message

  private:
    int heard_ = 0;
};

TEST_F(MediaControlTest, PlayerctlDrivesThePlayerAsItsOwnButtonsDo) {
    // The headless player by hand: "Harbour Lights", its first track; then to each picture the
    // window must show, the way the player's buttons and keys get there.
    const std::vector<Step> byHand = {
        {"key RETURN\nkey DOWN\nkey RETURN\nkey RETURN\nkey RIGHT\n", nullptr},  // paused
        {"key RIGHT\n", nullptr},                                                // playing
        {"key RIGHT\n" + TAP_FORWARD, nullptr},                                  // the next, paused
        {TAP_BACK, nullptr},                                                     // the previous
        {"key RETURN\nkey DOWN\nwait 4000\n", nullptr},         // the seek view: 0:08, applied
        {"key UP\nkey UP\nkey UP\nkey UP\nkey UP\n", nullptr},  // volume 50 to 30
    };
    const auto shots = HeadlessShots(byHand);
    // Shuffle and "Repeat One" from the settings menu, then the same track, paused.
    const auto marked =
        HeadlessShots({{"key DOWN\nkey RETURN\nkey DOWN\nkey DOWN\nkey RETURN\n"
                        "key DOWN\nkey RETURN\nkey LEFT\nkey UP\nkey RETURN\n"
                        "key DOWN\nkey RETURN\nkey RETURN\nkey RIGHT\n",
                        nullptr}});
    ASSERT_EQ(shots.size(), byHand.size());

    const fs::path audio = dir.path() / "audio.raw";
    auto player = Player({}, {"DBUS_SESSION_BUS_ADDRESS=" + bus->address(), "SDL_AUDIODRIVER=disk",
                              "SDL_DISKAUDIOFILE=" + audio.string()});
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player->err();
    ASSERT_TRUE(Answers({"status"}, "Stopped")) << "the player is not on the bus";
    monitor =
        x->Spawn({"busctl", "--user", "monitor", "--json=short", "org.mpris.MediaPlayer2.gyrola"},
                 {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()});
    DiskAudio sound(audio);

    for (const char* key : {"Return", "Down", "Return", "Return"}) ASSERT_TRUE(x->Key(window, key));
    ASSERT_TRUE(Answers({"status"}, "Playing"));
    EXPECT_TRUE(
        Heard("PropertiesChanged", "\"PlaybackStatus\":{\"type\":\"s\",\"data\":\"Playing\""));
    EXPECT_EQ(Playerctl({"metadata", "title"}), "Morning Tide");
    EXPECT_EQ(Playerctl({"metadata", "artist"}), "Mira Sol");
    EXPECT_EQ(Playerctl({"metadata", "album"}), "Harbour Lights");
    EXPECT_EQ(Playerctl({"metadata", "mpris:length"}), "24105000");
    EXPECT_EQ(Playerctl({"metadata", "xesam:url"}),
              "file://" + (dir.path() / "music/Harbour%20Lights/01%20Morning%20Tide.mp3").string());
    const auto morning = Playerctl({"metadata", "mpris:trackid"});
    ASSERT_TRUE(morning);
    EXPECT_TRUE(sound.Music(5s));

    // Pause and play: the pause mark, silence, and the music again.
    ASSERT_TRUE(Playerctl({"play-pause"}));
    EXPECT_TRUE(Answers({"status"}, "Paused"));
    EXPECT_TRUE(Heard("PropertiesChanged", "\"data\":\"Paused\""));
    ExpectShows(window, shots[0], STATUS_PANEL, "paused");
    EXPECT_TRUE(sound.Silence(800ms, 5s));
    ASSERT_TRUE(Playerctl({"play-pause"}));
    EXPECT_TRUE(Answers({"status"}, "Playing"));
    EXPECT_TRUE(Heard("PropertiesChanged", "\"data\":\"Playing\""));
    ExpectShows(window, shots[1], STATUS_PANEL, "playing again");
    EXPECT_TRUE(sound.Music(5s));

    // Next and previous, paused: the other track's panel and metadata, each with its own id.
    ASSERT_TRUE(Playerctl({"pause"}));
    EXPECT_TRUE(Answers({"status"}, "Paused"));
    ASSERT_TRUE(Playerctl({"next"}));
    EXPECT_TRUE(Answers({"metadata", "title"}, "Lanterns"));
    EXPECT_TRUE(Heard("PropertiesChanged", "Lanterns"));
    EXPECT_EQ(Playerctl({"metadata", "mpris:length"}), "21090000");
    EXPECT_NE(Playerctl({"metadata", "mpris:trackid"}), morning);
    ExpectShows(window, shots[2], WINDOW, "next");
    ASSERT_TRUE(Playerctl({"previous"}));
    EXPECT_TRUE(Answers({"metadata", "title"}, "Morning Tide"));
    EXPECT_TRUE(Heard("PropertiesChanged", "Morning Tide"));
    ExpectShows(window, shots[3], WINDOW, "previous");

    // Positions while paused, exact: to 0:08 as the seek view takes it there, on by 10 s, back
    // by 5 s; a position past the end of this 24-second track is no position of it.
    ASSERT_TRUE(Playerctl({"position", "8"}));
    EXPECT_TRUE(Heard("Seeked", "[8000000]"));
    EXPECT_EQ(Playerctl({"position"}), "8.000000");
    ExpectShows(window, shots[4], LCD_AREA, "at 0:08");
    ASSERT_TRUE(Playerctl({"position", "10+"}));
    EXPECT_TRUE(Heard("Seeked", "[18000000]"));
    EXPECT_EQ(Playerctl({"position"}), "18.000000");
    ASSERT_TRUE(Playerctl({"position", "5-"}));
    EXPECT_TRUE(Heard("Seeked", "[13000000]"));
    EXPECT_EQ(Playerctl({"position"}), "13.000000");
    ASSERT_TRUE(Playerctl({"position", "30"}));

    // The volume, shown in the volume view.
    ASSERT_TRUE(Playerctl({"volume", "0.3"}));
    ExpectShows(window, shots[5], PLAY_PANEL, "volume 30");
    EXPECT_TRUE(Heard("PropertiesChanged", "\"Volume\""));
    EXPECT_EQ(Playerctl({"volume"}), "0.300000");
    EXPECT_EQ(Playerctl({"position"}), "13.000000") << "position 30 left the track where it was";

    // Repeat and shuffle, marked on the track panel as the settings menu marks them.
    ASSERT_TRUE(Playerctl({"loop", "Track"}));
    EXPECT_TRUE(Heard("PropertiesChanged", "\"LoopStatus\""));
    ASSERT_TRUE(Playerctl({"shuffle", "On"}));
    EXPECT_TRUE(Heard("PropertiesChanged", "\"Shuffle\""));
    EXPECT_EQ(Playerctl({"loop"}), "Track");
    EXPECT_EQ(Playerctl({"shuffle"}), "On");
    ExpectShows(window, marked[0], TRACK_PANEL, "repeat one, shuffled");

    // Stop: the track back at its start, waiting with the pause mark as after "previous", and
    // still the track; Play plays it from its beginning.
    ASSERT_TRUE(Playerctl({"stop"}));
    EXPECT_TRUE(Answers({"status"}, "Stopped"));
    EXPECT_TRUE(Heard("PropertiesChanged", "\"data\":\"Stopped\""));
    EXPECT_EQ(Playerctl({"metadata", "title"}), "Morning Tide");
    EXPECT_EQ(OnBus({"busctl", "--user", "get-property", "org.mpris.MediaPlayer2.gyrola",
                     "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", "CanPlay"}),
              "b true");
    ExpectShows(window, shots[3], PLAY_PANEL, "stopped at 0:00");
    ExpectShows(window, shots[0], STATUS_PANEL, "stopped, the pause mark");
    EXPECT_TRUE(sound.Silence(800ms, 5s));
    ASSERT_TRUE(Playerctl({"play"}));
    EXPECT_TRUE(Answers({"status"}, "Playing"));
    EXPECT_TRUE(sound.Music(5s));
    const auto from = Playerctl({"position"});
    ASSERT_TRUE(from);
    EXPECT_LT(std::stod(*from), 3.0) << "played from its beginning, not from 0:13";

    // Quit from the bus keeps what was set from there for the next start.
    ASSERT_TRUE(OnBus({"busctl", "--user", "call", "org.mpris.MediaPlayer2.gyrola",
                       "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2", "Quit"}));
    EXPECT_EQ(player->Wait(10s), 0) << player->err();
    std::ifstream file(dir.path() / "config/gyrola/registry.reg");
    std::stringstream saved;
    saved << file.rdbuf();
    for (const char* line : {"\"Volume\"=dword:0000001e\n", "\"Shuffle\"=dword:00000001\n",
                             "\"Repeat\"=dword:00000001\n"}) {
        EXPECT_NE(saved.str().find(line), std::string::npos) << line << saved.str();
    }
    EXPECT_EQ(monitor->out().find("[30000000]"), std::string::npos) << "no jump to 0:30";
}

// The desktop's keys stand for the device's: Space for PLAY/PAUSE, Escape and Backspace for
// MENU, keypad Enter for the centre button; the media keys act as the buttons do, with no
// session bus at all. Paused first, so that no play position counts on in the pictures.
TEST_F(MediaControlTest, TheDesktopsKeysAreTheDevicesKeys) {
    Step play = Key("KP_Enter", "RETURN");
    play.settles = false;  // the play position counts on: compared paused, below
    Step pause = Key("space", "RIGHT");
    pause.area = STATUS_PANEL;
    ExpectTheSamePictures(
        {COMPARE, Key("Return", "RETURN"), Key("Down", "DOWN"), Key("Return", "RETURN"), play,
         pause, DesktopKey("XF86AudioNext", TAP_FORWARD), DesktopKey("XF86AudioPrev", TAP_BACK),
         Key("Escape", "LEFT"), Key("BackSpace", "LEFT"),
         DesktopKey("XF86AudioPlay", "key RIGHT\n"), DesktopKey("XF86AudioStop", "key RIGHT\n")},
        {"--no-mpris"});
}

}  // namespace
}  // namespace gyrola::test
