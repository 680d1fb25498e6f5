// A wheel device (--wheel-device) on the desktop player: a FIFO stands for /dev/input/eventN, and
// input events written to it reach the player from the reader's thread as the keys do: its
// window shows what the headless player shows for the same keys, the wheel steps the volume in
// the volume view, the play/pause button pauses (as the media controls on the bus tell), and
// the device may go away and come back.
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktop/headless_match.h"
#include "support/session_bus.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The writing end of a FIFO once a reader holds it (ten seconds at most), else -1.
int OpenWriter(const fs::path& fifo) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > end) return fd;
        std::this_thread::sleep_for(10ms);
    }
}

class WheelDeviceTest : public HeadlessMatchTest {
  protected:
    void SetUp() override {
        HeadlessMatchTest::SetUp();
        if (IsSkipped()) return;
        std::string why;
        bus = SessionBus::Start(&why);
        if (!bus) GTEST_SKIP() << "no session bus: " << why;
        // A folder of eight tracks, first in the list, so that the wheel has room to move.
        const fs::path eight = dir.path() / "music" / "Eight";
        fs::create_directories(eight);
        const fs::path track =
            fs::path(GYROLA_SOURCE_DIR) / "demo" / "Harbour Lights" / "01 Morning Tide.mp3";
        for (int i = 1; i <= 8; ++i)
            fs::copy_file(track, eight / ("Track " + std::to_string(i) + ".mp3"));
        ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
    }

    void TearDown() override {
        if (writer >= 0) close(writer);
    }

    // Input events written to the device at once, each followed by SYN_REPORT.
    bool Write(const std::vector<input_event>& events) {
        std::vector<input_event> all;
        for (const input_event& e : events) all.insert(all.end(), {e, input_event{}});
        const auto bytes = static_cast<ssize_t>(all.size() * sizeof(input_event));
        return writer >= 0 && write(writer, all.data(), static_cast<size_t>(bytes)) == bytes;
    }

    static input_event Event(int type, int code, int value) {
        input_event e{};
        e.type = static_cast<__u16>(type);
        e.code = static_cast<__u16>(code);
        e.value = value;
        return e;
    }

    // `events` to the device, against the same keys (`script`) for the headless player.
    Step Device(const std::string& script, std::vector<input_event> events) {
        return {script, [this, events](XSession&, const std::string&) { return Write(events); },
                true};
    }

    // Waits until `playerctl ARGS` on the test's bus answers `want`.
    bool Answers(const std::vector<std::string>& args, const std::string& want) {
        std::vector<std::string> command = {"playerctl", "--player=gyrola"};
        command.insert(command.end(), args.begin(), args.end());
        const auto end = std::chrono::steady_clock::now() + 10s;
        std::string got;
        do {
            auto tool = x->Spawn(command, {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()});
            if (tool->Wait(10s) == 0) got = tool->out();
            while (!got.empty() && got.back() == '\n') got.pop_back();
            if (got == want) return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        ADD_FAILURE() << "playerctl " << args[0] << ": " << got << ", not " << want;
        return false;
    }

    std::unique_ptr<SessionBus> bus;
    const fs::path device = dir.path() / "event0";
    int writer = -1;
};

TEST_F(WheelDeviceTest, DetentsAndButtonsActAsTheKeysAndTheDeviceMayComeAndGo) {
    const input_event enterDown = Event(EV_KEY, KEY_ENTER, 1);
    const input_event enterUp = Event(EV_KEY, KEY_ENTER, 0);
    const input_event forward = Event(EV_REL, REL_X, 1);
    const input_event back = Event(EV_REL, REL_DIAL, -1);
    const std::string down5 = "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\n";
    // The device goes away and comes back as a new node, and is written to again.
    Step again = Device("key DOWN\n", {forward});
    again.act = [&](XSession&, const std::string&) {
        close(writer);
        writer = -1;
        if (unlink(device.c_str()) != 0 || mkfifo(device.c_str(), 0600) != 0) return false;
        writer = OpenWriter(device);
        return Write({forward});
    };
    // Explore, into "Eight"; five detents down its list, three back, one after the device came
    // back.
    const std::vector<Step> steps = {
        COMPARE,
        Device("key RETURN\n", {enterDown, enterUp}),
        Device("key RETURN\n", {enterDown, enterUp}),
        Device(down5, {forward, forward, forward, forward, forward}),
        Device("key UP\nkey UP\nkey UP\n", {back, back, back}),
        again,
    };
    const auto shots = HeadlessShots(steps);
    auto player =
        Player({"--wheel-device", device.string()}, {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()});
    writer = OpenWriter(device);
    ASSERT_GE(writer, 0) << std::strerror(errno) << "\n" << player->err();
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player->err();
    ExpectSteps(window, steps, shots);

    // The track under the selection plays; in its view the first detent shows the volume and
    // the next raises it one step (5%); the play/pause button pauses it.
    ASSERT_TRUE(Write({enterDown, enterUp}));
    ASSERT_TRUE(Answers({"status"}, "Playing"));
    ASSERT_TRUE(Answers({"volume"}, "0.500000"));
    ASSERT_TRUE(Write({forward}));
    ASSERT_TRUE(Write({forward}));
    EXPECT_TRUE(Answers({"volume"}, "0.550000"));
    ASSERT_TRUE(Write({Event(EV_KEY, KEY_PLAYPAUSE, 1), Event(EV_KEY, KEY_PLAYPAUSE, 0)}));
    EXPECT_TRUE(Answers({"status"}, "Paused"));
    EXPECT_FALSE(player->Wait(0ms)) << player->err();
    EXPECT_EQ(player->err().find("wheel device"), std::string::npos) << player->err();
}

}  // namespace
}  // namespace gyrola::test
