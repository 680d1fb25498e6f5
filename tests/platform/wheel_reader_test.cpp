// The wheel devices' reader on FIFOs standing for /dev/input/eventN: events written reach the
// face's input from the reader's thread, a device that goes away and comes back is read again,
// and one that cannot be opened is said once.
#include "host/input/wheel_reader.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "support/temp_dir.h"
#include "win/media.h"
#include "win/user.h"

namespace gyrola::device {
namespace {

using namespace std::chrono_literals;

// What the reader handed on and said, as the reader's thread delivers it.
class Received {
  public:
    InputSink Sink() {
        return {nullptr,
                [this](UINT vk) { Add(vk == VK_DOWN ? "down" : vk == VK_UP ? "up" : "?"); },
                nullptr,
                {},
                {},
                [this](UINT vk, bool) { Add("key " + std::to_string(vk)); },
                [](UINT) {},
                [this](short command) { Add("command " + std::to_string(command)); }};
    }
    WheelReader::Report Report() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
    }
    // Waits up to ten seconds for `count` inputs in all.
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return inputs_.size() >= count; });
        return inputs_;
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    void Add(std::string input) {
        std::lock_guard lock(mutex_);
        inputs_.push_back(std::move(input));
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> inputs_;
    std::vector<std::string> lines_;
};

// The writing end of a FIFO, once the reader holds its reading end (ten seconds at most).
int OpenWriter(const std::filesystem::path& fifo) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > end) return fd;
        std::this_thread::sleep_for(5ms);
    }
}

void Write(int fd, std::vector<std::pair<int, int>> relative, int type = EV_REL) {
    std::vector<input_event> events;
    for (const auto& [code, value] : relative) {
        input_event e{};
        e.type = static_cast<__u16>(type);
        e.code = static_cast<__u16>(code);
        e.value = value;
        events.push_back(e);
        events.push_back(input_event{});  // SYN_REPORT
    }
    const auto bytes = static_cast<ssize_t>(events.size() * sizeof(input_event));
    ASSERT_EQ(write(fd, events.data(), static_cast<size_t>(bytes)), bytes);
}

TEST(WheelReaderTest, DetentsAndButtonsArriveAndTheDeviceIsReadAgainWhenItComesBack) {
    test::TempDir dir;
    const auto fifo = dir.path() / "event0";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Received received;
    WheelReader reader({fifo}, received.Sink(), received.Report());
    int writer = OpenWriter(fifo);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    Write(writer, {{REL_X, 1}, {REL_X, 1}, {REL_DIAL, 1}, {REL_X, 1}, {REL_X, 1}});
    Write(writer, {{REL_X, -1}, {REL_X, -1}, {REL_X, -1}});
    EXPECT_EQ(received.WaitFor(8),
              (std::vector<std::string>{"down", "down", "down", "down", "down", "up", "up", "up"}));
    // The device goes away while its writer still holds it, and comes back as a new node.
    ASSERT_EQ(unlink(fifo.c_str()), 0);
    close(writer);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writer = OpenWriter(fifo);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    Write(writer, {{KEY_PLAYPAUSE, 1}}, EV_KEY);
    EXPECT_EQ(received.WaitFor(9).back(), "command " + std::to_string(APPCOMMAND_MEDIA_PLAY_PAUSE));
    // The writer leaves and another comes, as a program feeding the FIFO would start again.
    close(writer);
    writer = OpenWriter(fifo);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    Write(writer, {{KEY_ENTER, 1}}, EV_KEY);
    EXPECT_EQ(received.WaitFor(10).back(), "key " + std::to_string(VK_RETURN));
    close(writer);
    EXPECT_TRUE(received.lines().empty());
}

// A path that is no input device (a socket cannot be opened, a folder cannot be waited on) is
// said once, however often its folder changes; a path that appears later is read from then on.
TEST(WheelReaderTest, ADeviceThatCannotBeOpenedIsSaidOnce) {
    test::TempDir dir;
    const auto socketPath = dir.path() / "event0";
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto later = dir.path() / "event1";
    const auto folder = dir.path() / "event2";
    std::filesystem::create_directory(folder);
    Received received;
    WheelReader reader({socketPath, later, folder}, received.Sink(), received.Report());
    auto lines = received.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("cannot read the wheel device '" + socketPath.string() + "': "),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("No such file or directory (it is opened when it appears)"),
              std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find("it is a plain file or a folder, not a device"), std::string::npos)
        << lines[2];
    // Their folder shows them again: they are tried again, and not said again.
    ASSERT_EQ(chmod(socketPath.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(later.c_str(), 0600), 0);
    const int writer = OpenWriter(later);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    Write(writer, {{REL_WHEEL, 1}});
    EXPECT_EQ(received.WaitFor(1), std::vector<std::string>{"down"});
    close(writer);
    close(server);
    EXPECT_EQ(received.lines().size(), 3u);
}

// Without the right to read a device the line says which group may.
TEST(WheelReaderTest, APermissionFailureNamesTheInputGroup) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every device";
    test::TempDir dir;
    const auto fifo = dir.path() / "event0";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0), 0);
    Received received;
    WheelReader reader({fifo}, received.Sink(), received.Report());
    ASSERT_EQ(received.lines().size(), 1u);
    EXPECT_NE(received.lines()[0].find("Permission denied (input devices are for the 'input' "
                                       "group: add the user to it)"),
              std::string::npos)
        << received.lines()[0];
}

}  // namespace
}  // namespace gyrola::device
