/*
 * Answers window requests from other processes of the same user, on a thread of its own. Start
 * claims the socket and builds the server, whose constructor sets Run going; Run takes one
 * connection at a time and hands it to Serve, which reads one request and sends back what Answer
 * makes of it. The hooks do the work on windows and are called on that thread. Peers name a window
 * by a token from windows_, not by its handle.
 */
#include "kernel/instance_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "kernel/instance_socket.h"
#include "win/user.h"

namespace gyrola::device::instance {

namespace {

constexpr int kRequestTimeoutMs = 1000;  // for a peer to send its request
constexpr UINT kRequestClose = 1023;     // the player's private "close" message
constexpr int kLastShowCommand = 11;

std::uint64_t RandomTokenBase() {
    std::random_device random;
    // Leaves the low 32 bits clear for the counter that TokenFor adds; the random upper half makes
    // a token from an earlier run unlikely to match.
    return static_cast<std::uint64_t>(random()) << 32;
}

}  // namespace

std::unique_ptr<InstanceServer> InstanceServer::Start(WindowHooks hooks,
                                                      std::filesystem::path dir) {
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
        // Undoes the claim in the same order as the destructor, listener first.
        listener->Reset();
        ReleaseServerSocket(dir);
        return nullptr;
    }
    return std::make_unique<InstanceServer>(std::move(hooks), std::move(dir), std::move(*listener),
                                            UniqueFd(ends[0]), UniqueFd(ends[1]));
}

// Run starts inside the initialiser list. Members are initialised in the order the class declares
// them, so thread_ has to come after everything Run uses.
InstanceServer::InstanceServer(WindowHooks hooks, std::filesystem::path dir, UniqueFd listener,
                               UniqueFd wake, UniqueFd wakeWriter)
    : hooks_(std::move(hooks)),
      dir_(std::move(dir)),
      listener_(std::move(listener)),
      wake_(std::move(wake)),
      wakeWriter_(std::move(wakeWriter)),
      tokenBase_(RandomTokenBase()),
      thread_([this] { Run(); }) {}

InstanceServer::~InstanceServer() {
    // poll waits without a limit, so stopping_ alone would not wake it; the byte makes wake_
    // readable. Joining before listener_ closes keeps Run off a closed descriptor.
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
        // Tested before the listener, so that a stop wins over a waiting connection.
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
    // MSG_PEEK leaves the byte for ReceiveFrame, which needs the whole length field. Without this
    // test a mere check would count as malformed and use up the one logged refusal.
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
    if (request.op == Op::Find) {
        const HWND found = hooks_.find(request.className, request.title);
        if (!found) return {Status::Failed, 0};
        return {Status::Ok, TokenFor(found)};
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
    const auto value = hwnd ? hooks_.act(hwnd, request) : std::nullopt;
    // A value of 0 is still Ok, and for show it says the window was hidden. Failure is the absence
    // of a value, from an unknown token or from act itself.
    if (!value) return {Status::Failed, 0};
    return {Status::Ok, *value};
}

HWND InstanceServer::WindowOf(std::uint64_t token) const {
    const auto it = windows_.find(token);
    return it == windows_.end() ? nullptr : it->second;
}

std::uint64_t InstanceServer::TokenFor(HWND hwnd) {
    // A window keeps its first token, so repeated finds return the same one and add no entries.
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
