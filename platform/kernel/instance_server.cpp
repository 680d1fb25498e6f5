#include "kernel/instance_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "core/device.h"
#include "core/input.h"
#include "kernel/instance_socket.h"
#include "kernel/kernel_state.h"
#include "user/user_state.h"
#include "win/user.h"

namespace gyrola::device::instance {

namespace {

constexpr int kRequestTimeoutMs = 1000;  // for a peer to send its request
constexpr UINT kRequestClose = 1023;     // the player's private "close" message
constexpr int kLastShowCommand = 11;

std::uint64_t RandomTokenBase() {
    std::random_device random;
    return static_cast<std::uint64_t>(random()) << 32;
}

}  // namespace

std::unique_ptr<InstanceServer> InstanceServer::Start(Device& device, std::filesystem::path dir) {
    std::string why;
    auto listener = ClaimServerSocket(dir, &why);
    if (!listener) {
        if (!why.empty()) {
            std::fprintf(stderr, "gyrola: instance: %s; a second start will not find this one\n",
                         why.c_str());
        }
        return nullptr;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        listener->Reset();
        ReleaseServerSocket(dir);
        return nullptr;
    }
    return std::make_unique<InstanceServer>(device, std::move(dir), std::move(*listener),
                                            UniqueFd(ends[0]), UniqueFd(ends[1]));
}

InstanceServer::InstanceServer(Device& device, std::filesystem::path dir, UniqueFd listener,
                               UniqueFd wake, UniqueFd wakeWriter)
    : device_(device),
      dir_(std::move(dir)),
      listener_(std::move(listener)),
      wake_(std::move(wake)),
      wakeWriter_(std::move(wakeWriter)),
      tokenBase_(RandomTokenBase()),
      thread_([this] { Run(); }) {}

InstanceServer::~InstanceServer() {
    stopping_ = true;
    const char stop = 0;
    while (write(wakeWriter_.get(), &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    listener_.Reset();
    ReleaseServerSocket(dir_);
}

void InstanceServer::Run() {
    while (!stopping_) {
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("gyrola: instance: poll");
            return;
        }
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection) Serve(connection.get());
    }
}

void InstanceServer::Serve(int connection) {
    if (!PeerIsThisUser(connection)) {
        RefuseOnce("a connection from another user");
        return;
    }
    SetTimeouts(connection, kRequestTimeoutMs);
    // A start that only checks whether a server lives connects and hangs up at once.
    char first = 0;
    if (recv(connection, &first, 1, MSG_PEEK) <= 0) return;
    const auto body = ReceiveFrame(connection);
    const auto request = body ? DecodeRequest(*body) : std::nullopt;
    if (!request) {
        RefuseOnce("a malformed request");
        SendFrame(connection, EncodeResponse({Status::Refused, 0}));
        return;
    }
    SendFrame(connection, EncodeResponse(Answer(*request)));
}

Response InstanceServer::Answer(const Request& request) {
    // Answered from the published window list, never by waiting for the GUI thread, which
    // may be busy for as long as the user holds the pen; what is to be done on it is queued.
    const WindowDirectory& directory = device_.user->directory;
    if (request.op == Op::Find) {
        const auto found = directory.Find(request.className, request.title);
        if (!found) return {Status::Failed, 0};
        return {Status::Ok, TokenFor(found->hwnd)};
    }
    if (request.op == Op::Show && (request.cmdShow < 0 || request.cmdShow > kLastShowCommand)) {
        RefuseOnce("a show request with command " + std::to_string(request.cmdShow));
        return {Status::Refused, 0};
    }
    if (request.op == Op::Post && request.message != WM_CLOSE && request.message != kRequestClose) {
        RefuseOnce("a request to post message " + std::to_string(request.message));
        return {Status::Refused, 0};
    }
    const HWND hwnd = WindowOf(request.token);
    const auto window = hwnd ? directory.Get(hwnd) : std::nullopt;
    if (!window) return {Status::Failed, 0};
    Device& device = device_;
    switch (request.op) {
        case Op::Show:
            input::PostTask([&device, hwnd, cmd = request.cmdShow] {
                if (!IsWindow(hwnd)) return;
                ShowWindow(hwnd, cmd);
                if (cmd != SW_HIDE) device.host->Raise();
            });
            return {Status::Ok, window->visible ? 1u : 0u};
        case Op::Foreground:
            input::PostTask([hwnd] {
                if (IsWindow(hwnd)) SetForegroundWindow(hwnd);
            });
            return {Status::Ok, 0};
        default:
            input::PostTask([hwnd, r = request] {
                if (!IsWindow(hwnd)) return;
                PostMessageW(hwnd, r.message, static_cast<WPARAM>(r.wParam),
                             static_cast<LPARAM>(r.lParam));
            });
            return {Status::Ok, 0};
    }
}

HWND InstanceServer::WindowOf(std::uint64_t token) const {
    const auto it = windows_.find(token);
    return it == windows_.end() ? nullptr : it->second;
}

std::uint64_t InstanceServer::TokenFor(HWND hwnd) {
    for (const auto& [token, window] : windows_) {
        if (window == hwnd) return token;
    }
    const std::uint64_t token = tokenBase_ | nextToken_++;
    windows_.emplace(token, hwnd);
    return token;
}

void InstanceServer::RefuseOnce(const std::string& why) {
    if (refusalLogged_) return;
    refusalLogged_ = true;
    std::fprintf(stderr, "gyrola: instance: refused %s (further refusals are not logged)\n",
                 why.c_str());
}

}  // namespace gyrola::device::instance
