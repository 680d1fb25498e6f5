// The one-instance server: a small thread that answers another player of this user.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "kernel/instance_protocol.h"
#include "kernel/kernel_objects.h"
#include "win/types.h"

namespace gyrola::device::instance {

/// What the server asks of the window system, on the server's thread. Both answer from the
/// windows the window system publishes, never by waiting for the GUI thread, which may be busy
/// for as long as the user holds the pen; what is to be done on it is queued.
struct WindowHooks {
    /// The top-level window of this class and title (empty matches any), or null.
    std::function<HWND(std::u16string_view className, std::u16string_view title)> find;
    /// Queues the show, foreground or post of `request` for `hwnd`; the answer's value (for a
    /// show, whether the window was visible), or nothing when the window is gone.
    std::function<std::optional<std::uint64_t>(HWND hwnd, const Request& request)> act;
};

class InstanceServer {
  public:
    /// Serves on the socket of `dir` when no other player does; null otherwise (a line on
    /// stderr when something is wrong rather than simply taken).
    static std::unique_ptr<InstanceServer> Start(WindowHooks hooks, std::filesystem::path dir);
    /// Serves on a claimed socket; Start is the way to get one.
    InstanceServer(WindowHooks hooks, std::filesystem::path dir, UniqueFd listener, UniqueFd wake,
                   UniqueFd wakeWriter);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

  private:
    void Run();
    void Serve(int connection);
    Response Answer(const Request& request);
    /// The window of a token this server handed out, or null.
    HWND WindowOf(std::uint64_t token) const;
    std::uint64_t TokenFor(HWND hwnd);
    void RefuseOnce(const std::string& why);

    WindowHooks hooks_;
    std::filesystem::path dir_;
    UniqueFd listener_;
    UniqueFd wake_;        // read end: readable when the server is to stop
    UniqueFd wakeWriter_;  // write end
    std::atomic<bool> stopping_{false};
    std::map<std::uint64_t, HWND> windows_;  // token → window; the server thread's own
    std::uint64_t tokenBase_;                // random high half of every token
    std::uint32_t nextToken_ = 1;
    bool refusalLogged_ = false;
    std::thread thread_;
};

}  // namespace gyrola::device::instance
