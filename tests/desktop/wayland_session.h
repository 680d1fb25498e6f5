// Desktop tests on Wayland alone: weston on its X11 backend in a test's X server, with no
// XWayland, its output captured and driven through its own X window.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/image.h"
#include "desktop/x_session.h"
#include "support/process.h"

namespace gyrola::test {

class WaylandSession {
  public:
    /// Starts weston in `x`'s server with an output of `width` x `height` pixels, its socket in
    /// `runtimeDir` (made for it), the server's screen larger than the output; null, with the
    /// reason in `*why`, when it does not come up.
    static std::unique_ptr<WaylandSession> Start(XSession& x,
                                                 const std::filesystem::path& runtimeDir, int width,
                                                 int height, std::string* why);

    /// Starts `args` as a client of this compositor alone: WAYLAND_DISPLAY names its socket,
    /// DISPLAY and XAUTHORITY are not set; `extraEnv` ("NAME=value") goes in place of the rest
    /// of this process's environment of the same name.
    std::unique_ptr<Process> Spawn(const std::vector<std::string>& args,
                                   const std::vector<std::string>& extraEnv,
                                   const std::filesystem::path& outputDir);

    /// Moves the pointer to the output's bottom-right corner, where the compositor draws it off
    /// the face; before the first picture is taken, and after each click.
    bool ParkPointer();
    /// Moves the pointer to (x, y) of the output.
    bool MovePointer(int x, int y);
    /// The left button pressed and released where the pointer is, which is then parked.
    bool Click();
    /// A key by its X name, to the window that has the compositor's focus.
    bool Key(const std::string& name) { return x_.Key(window_, name); }
    /// What the output shows now.
    std::optional<Capture> Grab() { return x_.Grab(window_); }
    /// The compositor's socket, by its full path (a WAYLAND_DISPLAY).
    const std::filesystem::path& socket() const { return socket_; }
    /// The compositor's X window, where the pointer and keys go in.
    const std::string& window() const { return window_; }

  private:
    explicit WaylandSession(XSession& x) : x_(x) {}

    XSession& x_;
    std::unique_ptr<Process> weston_;
    std::filesystem::path socket_;  // the compositor's socket, by its full path
    std::string window_;
    int width_ = 0;  // the output's size
    int height_ = 0;
};

/// Where `face` shows at `scale` in `shot`, looked for everywhere, or at `at` alone when given.
std::optional<std::pair<int, int>> FindFace(const Capture& shot, const device::Image& face,
                                            int scale,
                                            std::optional<std::pair<int, int>> at = std::nullopt);

/// Whether everything of `shot` outside `face` at `scale` with its corner at `at` is black, but
/// for the corner where the pointer is parked.
bool BlackAround(const Capture& shot, const device::Image& face, int scale, std::pair<int, int> at);

}  // namespace gyrola::test
