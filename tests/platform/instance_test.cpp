// One player per user: a second process finds the first one's main window through the socket,
// shows and raises it and closes it; stale sockets, racing starts and strangers are handled.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "kernel/instance.h"
#include "kernel/instance_protocol.h"
#include "kernel/instance_socket.h"
#include "kernel_test_util.h"
#include "null_host.h"
#include "win/user.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using namespace device::instance;

// Lies one below WM_USER (1024). The tests expect it to be accepted from another process, while
// WM_USER and WM_USER + 1 are refused.
constexpr UINT kRequestClose = 1023;

// Sends one event as a line of text. The newline is what lets FirstPlayer::WaitFor split the
// stream, so an event must not contain one itself.
void Tell(int fd, const std::string& event) {
    const std::string line = event + "\n";
    ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

// The first player's host: it reports being raised.
class ReportingHost final : public NullHost {
  public:
    explicit ReportingHost(int events) : events_(events) {}
    void Raise() override { Tell(events_, "raise"); }

  private:
    int events_;
};

// Reports the messages a second process can cause as lines on the pipe, so the test can follow
// from outside what happened to the window and in which order.
LRESULT CALLBACK FirstPlayerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The descriptor is stored only after CreateWindowExW has returned and reads as 0 until then,
    // so a reported message must not arrive while the window is being created.
    const int events = static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_SHOWWINDOW:
            Tell(events, "show " + std::to_string(wParam));
            break;
        case WM_CLOSE:
            Tell(events, "close");
            // Goes on to DefWindowProcW, which destroys the window, so "close" is followed by
            // "destroy".
            break;
        case WM_DESTROY:
            Tell(events, "destroy");
            // Puts WM_QUIT in the queue, which makes RunFirstPlayer return 0 and so gives the
            // process its exit status.
            PostQuitMessage(0);
            return 0;
        case kRequestClose:
            // Both parameters are written out in full, so a value cut short or a lost sign on its
            // way between the processes shows in the text.
            Tell(events, "request-close " + std::to_string(wParam) + " " + std::to_string(lParam));
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The first player, in a child process: a hidden "Main Window" titled "Gyrola" (as after
// "Hide"), and a message loop that runs in real time until the window is destroyed. With
// `busyMs`, its GUI thread is first busy that long (a long folder listing, a held button).
int RunFirstPlayer(const fs::path& runtime, int events, int busyMs) {
    TestDevice device(
        [&](device::Options& o) {
            // Both processes must be given the same runtime folder, since that is where they find
            // each other's socket.
            o.singleInstance = true;
            o.runtimeDir = runtime;
        },
        [events](device::Device&) { return std::make_unique<ReportingHost>(events); });
    WNDCLASSW cls{};
    cls.lpfnWndProc = FirstPlayerProc;
    cls.lpszClassName = u"Main Window";
    // The failures have their own exit statuses, 3 for the class, 4 for the window and 2 for the
    // time limit, so the value from Exit tells how far the process got.
    if (!RegisterClassW(&cls)) return 3;
    HWND main = CreateWindowExW(0, u"Main Window", u"Gyrola", 0, 0, 0, 240, 320, nullptr, nullptr,
                                nullptr, nullptr);
    if (!main) return 4;
    SetWindowLongPtrW(main, GWLP_USERDATA, events);
    // Sent before the busy time, so that a test can go on while the GUI thread is still asleep.
    Tell(events, "ready");
    std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
    // Ends the process by itself after 30 seconds if nobody closes the window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessageW hands out WM_QUIT like any other message, so it has to be looked for
            // here; the loop would not end on it otherwise.
            if (msg.message == WM_QUIT) return 0;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 2;
}

// The first player's process, seen from the test.
class FirstPlayer {
  public:
    // Forks the player and keeps the read end of the pipe. The child inherits a copy of this
    // process as it stands, so the object has to be made before the test boots a device of its
    // own.
    explicit FirstPlayer(const fs::path& runtime, int busyMs = 0) {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        pid_ = fork();
        if (pid_ == 0) {
            close(ends[0]);
            // Leaves without running the exit handlers and buffered output inherited from the test
            // process, which would otherwise be run twice.
            _exit(RunFirstPlayer(runtime, ends[1], busyMs));
        }
        // With the write end closed here, only the child holds it, so a read reports the end of
        // the stream as soon as the child is gone.
        close(ends[1]);
        events_ = ends[0];
    }
    ~FirstPlayer() {
        // Exit and Crash set pid_ to -1 once the process is reaped. The check matters because kill
        // with -1 would signal every process this user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(events_);
    }

    /// Reads reported events until `event` comes; false when it does not within 10 s.
    bool WaitFor(const std::string& event) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Lines already received are used up first, and those that do not match are dropped.
            // Waits must therefore follow the order of the events: waiting for "show 1" discards a
            // "raise" that came before it.
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                const std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                if (line == event) return true;
                continue;
            }
            pollfd fd{events_, POLLIN, 0};
            // Waits at most 100 ms at a time, so the deadline is looked at again even when nothing
            // arrives.
            if (poll(&fd, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t got = read(events_, buffer, sizeof buffer);
            // The child has closed its end or the read failed. No complete line is lost by this,
            // as the loop looks through pending_ before it reads.
            if (got <= 0) return false;
            // A read may bring several lines or only part of one; the rest stays in pending_ for
            // the next round or the next call.
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
        return false;
    }

    /// The exit status once the process ends; -1 when it is still running after 10 s.
    int Exit() {
        // 1000 tries with 10 ms between them make up the 10 seconds.
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // 128 stands for an end by a signal, so it cannot be taken for a normal exit with
                // status 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // SIGKILL gives the player no chance to clean up, so its socket file stays. The wait makes
    // sure the process is really gone before the test goes on.
    void Crash() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int events_ = -1;
    std::string pending_;
};

device::ScopedDevice::HostFactory Recording() {
    return [](device::Device&) { return std::make_unique<RecordingHost>(); };
}

// The path is copied into the returned function, which may be run after the argument is gone.
std::function<void(device::Options&)> OneInstance(const fs::path& runtime) {
    return [runtime](device::Options& o) {
        o.singleInstance = true;
        o.runtimeDir = runtime;
    };
}

TEST(InstanceTest, ASecondStartFindsShowsRaisesAndClosesTheFirst) {
    TempDir runtime;
    FirstPlayer first(runtime.path());  // forked before this process boots a device
    ASSERT_TRUE(first.WaitFor("ready"));
    TestDevice second(OneInstance(runtime.path()), Recording());
    EXPECT_FALSE(second.device().kernel->instance.server);  // the first one serves

    HWND found = FindWindowW(u"Main Window", u"Gyrola");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(IsRemote(found));
    // Asking again must give the same handle, so that a caller can compare handles or keep one.
    EXPECT_EQ(FindWindowW(u"Main Window", u"Gyrola"), found);
    EXPECT_EQ(FindWindowW(nullptr, u"Gyrola"), found);
    EXPECT_EQ(FindWindowW(u"Main Window", u"Other"), nullptr);
    EXPECT_EQ(FindWindowW(u"Other Class", nullptr), nullptr);

    // The player's own sequence: SetForegroundWindow(hwnd | 1), then ShowWindow(SW_SHOW).
    EXPECT_TRUE(
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(found) | 1)));
    // The raise proves that a handle with its lowest bit set still reaches the window it was made
    // from.
    EXPECT_TRUE(first.WaitFor("raise"));
    // ShowWindow answers whether the window was visible before, so FALSE here is not a failure.
    EXPECT_FALSE(ShowWindow(found, SW_SHOW));  // it was hidden
    EXPECT_TRUE(first.WaitFor("show 1"));
    // A second raise, this time caused by the show. It has to be awaited after "show 1", because
    // WaitFor drops the lines it passes.
    EXPECT_TRUE(first.WaitFor("raise"));
    EXPECT_TRUE(ShowWindow(found, SW_SHOW));  // now it is visible

    EXPECT_FALSE(PostMessageW(found, WM_USER + 1, 0, 0));  // not a message others may send
    // The negative lParam has to arrive as -9 on the other side.
    EXPECT_TRUE(PostMessageW(found, kRequestClose, 7, -9));
    EXPECT_TRUE(first.WaitFor("request-close 7 -9"));
    EXPECT_TRUE(PostMessageW(found, WM_CLOSE, 0, 0));
    EXPECT_TRUE(first.WaitFor("close"));
    EXPECT_TRUE(first.WaitFor("destroy"));
    EXPECT_EQ(first.Exit(), 0);

    // The handle outlives the process it stood for; calls on it must then fail rather than hang or
    // reach some other window.
    EXPECT_FALSE(ShowWindow(found, SW_SHOW));
    EXPECT_FALSE(PostMessageW(found, WM_CLOSE, 0, 0));
    EXPECT_EQ(FindWindowW(u"Main Window", u"Gyrola"), nullptr);
}

// However long the first player's GUI thread is busy, a second start finds it at once and
// does not become a player of its own; what it asks for is done once the first is free.
TEST(InstanceTest, ASecondStartFindsAFirstPlayerThatIsBusy) {
    TempDir runtime;
    FirstPlayer first(runtime.path(), 6000);
    ASSERT_TRUE(first.WaitFor("ready"));
    TestDevice second(OneInstance(runtime.path()), Recording());
    // Measures only the calls made from here on, not the start of either device.
    const auto start = std::chrono::steady_clock::now();
    HWND found = FindWindowW(u"Main Window", u"Gyrola");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(found) | 1)));
    EXPECT_FALSE(ShowWindow(found, SW_SHOW));  // it was hidden
    // The first player is busy for 6 seconds, so calls that waited for its GUI thread would go far
    // past 2. This also means that the answer about the hidden window came without that thread.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Only now must the first player have done its part. The 10 seconds WaitFor allows are longer
    // than the busy time.
    EXPECT_TRUE(first.WaitFor("raise"));
    EXPECT_TRUE(first.WaitFor("show 1"));
    EXPECT_TRUE(PostMessageW(found, WM_CLOSE, 0, 0));
    EXPECT_TRUE(first.WaitFor("destroy"));
    EXPECT_EQ(first.Exit(), 0);
}

TEST(InstanceTest, ASocketLeftByACrashedPlayerDoesNotStopTheNextStart) {
    TempDir runtime;
    FirstPlayer first(runtime.path());
    ASSERT_TRUE(first.WaitFor("ready"));
    first.Crash();
    // Without a socket file left behind, the start below would not meet the case under test.
    ASSERT_TRUE(fs::exists(SocketPath(runtime.path())));
    TestDevice next(OneInstance(runtime.path()), Recording());
    EXPECT_TRUE(next.device().kernel->instance.server);
    EXPECT_EQ(FindWindowW(u"Main Window", u"Gyrola"), nullptr);  // and asks nobody
}

TEST(InstanceTest, OfStartsAtOnceExactlyOneServes) {
    TempDir runtime;
    const fs::path dir = runtime.path() / "gyrola";
    // The first round starts in an empty folder, the second with the socket file the first winner
    // left.
    for (int round = 0; round < 2; ++round) {
        std::atomic<int> winners = 0;
        // Holds the winner's descriptor until the round is over. If it closed earlier, a slower
        // thread could find a dead socket and claim it too, giving two winners. Each thread writes
        // only its own element, so no lock is needed.
        std::vector<device::UniqueFd> claimed(8);
        std::vector<std::thread> starts;
        for (int i = 0; i < 8; ++i) {
            starts.emplace_back([&, i] {
                std::string why;
                if (auto fd = ClaimServerSocket(dir, &why)) {
                    ++winners;
                    claimed[i] = std::move(*fd);
                } else {
                    EXPECT_EQ(why, "");  // losing to a live server is not an error
                }
            });
        }
        for (auto& t : starts) t.join();
        EXPECT_EQ(winners, 1) << "round " << round;
        // The winner crashes: its socket stays behind for the next round.
    }
    // The folder must be open to its owner alone, mode 0700.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    // Mode 0701 lets others pass through the folder, which is already enough for the claim to be
    // refused with a reason.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
    std::string why;
    EXPECT_FALSE(ClaimServerSocket(dir, &why));
    EXPECT_NE(why.find("open to other users"), std::string::npos) << why;
}

// Sends one encoded request on a connection of its own, passing by the user functions and whatever
// they would hold back. Any step that fails gives nullopt.
std::optional<Response> RawAsk(const fs::path& dir, std::string_view body) {
    auto connection = ConnectToServer(dir);
    if (!connection) return std::nullopt;
    SetTimeouts(connection->get(), 3000);
    if (!SendFrame(connection->get(), body)) return std::nullopt;
    // The test calls this from the thread that made the server's device and blocks here, so the
    // answer has to come from another thread.
    const auto answer = ReceiveFrame(connection->get());
    return answer ? DecodeResponse(*answer) : std::nullopt;
}

TEST(InstanceTest, StrangersAndOtherRequestsAreRefusedAndLoggedOnce) {
    TempDir runtime;
    TestDevice server(OneInstance(runtime.path()), Recording());
    ASSERT_TRUE(server.device().kernel->instance.server);
    testing::internal::CaptureStderr();
    // Only root can change to another user, so this part is skipped for others, and the log line
    // expected at the end depends on the same condition.
    if (geteuid() == 0) {
        // Another user that can reach the socket (its folder opened for the test only).
        const fs::path path = SocketPath(runtime.path());
        chmod(runtime.path().c_str(), 0711);
        // With the file permissions out of the way, the connection gets through and it is the
        // server itself that has to turn it down.
        chmod(path.c_str(), 0777);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, path.c_str());
            // The user is changed before connecting, so the server sees the connection come from
            // the new one.
            if (setuid(65534) != 0 ||
                connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                _exit(2);
            Request find;
            find.className = u"Main Window";
            SendFrame(fd, EncodeRequest(find));
            // The exit status carries the result to the parent: 0 for no answer, 1 for an answer
            // and 2 when the setup failed.
            _exit(ReceiveFrame(fd) ? 1 : 0);  // no answer at all
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Closes the folder to others again before the requests below are made.
        chmod(runtime.path().c_str(), 0700);
    }
    Request post;
    post.op = Op::Post;
    post.message = WM_USER;
    EXPECT_EQ(RawAsk(runtime.path(), EncodeRequest(post))->status, Status::Refused);
    Request show;
    show.op = Op::Show;
    show.cmdShow = 99;
    EXPECT_EQ(RawAsk(runtime.path(), EncodeRequest(show))->status, Status::Refused);
    EXPECT_EQ(RawAsk(runtime.path(), "\x09garbage")->status, Status::Refused);
    Request unknown;
    unknown.op = Op::Foreground;
    unknown.token = 12345;  // never handed out
    // The request is well formed and its operation is allowed, so it fails for want of a window
    // instead of being refused.
    EXPECT_EQ(RawAsk(runtime.path(), EncodeRequest(unknown))->status, Status::Failed);
    const std::string log = testing::internal::GetCapturedStderr();
    // Only the first refusal is logged: for root that is the other user's connection, otherwise
    // the post of WM_USER, which is 1024.
    const std::string expected = geteuid() == 0 ? "refused a connection from another user"
                                                : "refused a request to post message 1024";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    // The first and the last place of the word are the same, so it occurs once, although at least
    // three requests were refused.
    EXPECT_EQ(log.find("refused"), log.rfind("refused")) << log;  // once
}

TEST(InstanceProtocolTest, RequestsRoundTripAndMalformedOnesAreRejected) {
    Request find;
    find.className = u"Main Window";
    find.title = u"Gyrola";
    const auto decoded = DecodeRequest(EncodeRequest(find));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->className, u"Main Window");
    EXPECT_EQ(decoded->title, u"Gyrola");
    Request post;
    post.op = Op::Post;
    post.token = 0x1122334455667788;
    post.message = WM_CLOSE;
    // All 64 bits set, and a negative lParam below, show that neither value is narrowed or loses
    // its sign on the way.
    post.wParam = ~std::uint64_t{0};
    post.lParam = -5;
    const auto back = DecodeRequest(EncodeRequest(post));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->token, post.token);
    EXPECT_EQ(back->wParam, post.wParam);
    EXPECT_EQ(back->lParam, -5);

    const std::string good = EncodeRequest(find);
    // One character over the limit. The encoder does not refuse it, so the check rests with the
    // decoder.
    Request long_;
    long_.className = std::u16string(kMaxName + 1, u'x');
    // Covers an empty body, a lone byte, a request without its last byte, one with a byte too many
    // and the name that is too long. A body must therefore be used up exactly.
    for (const std::string& bad :
         {std::string(), std::string("\x07"), good.substr(0, good.size() - 1), good + "x",
          EncodeRequest(long_)}) {
        EXPECT_FALSE(DecodeRequest(bad));
    }
    EXPECT_FALSE(DecodeResponse(std::string(9, '\x03')));  // an unknown status
}

}  // namespace
}  // namespace gyrola::test
