// Desktop tests in a real X server: Xvfb started through xvfb-run, programs run on it, and
// xdotool and xwd to find, drive and capture their windows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace gyrola::test {

/// A picture of a window: 0x00RRGGBB pixels, row-major.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class XSession {
  public:
    /// Starts a server of `width` x `height` pixels; null, with the reason in `*why`, when
    /// none can start (then the caller skips).
    static std::unique_ptr<XSession> Start(std::string* why, int width = 1024, int height = 768);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    /// The process environment with DISPLAY and XAUTHORITY of this server, and `extra`
    /// entries ("NAME=value") put in place of any of the same name.
    std::vector<std::string> Env(const std::vector<std::string>& extra = {}) const;
    /// Starts `args` on this server.
    std::unique_ptr<Process> Spawn(const std::vector<std::string>& args,
                                   const std::vector<std::string>& extraEnv = {});
    /// Runs a tool (xdotool, xwd) to its end; its standard output, or nothing when it fails.
    std::optional<std::string> Tool(const std::vector<std::string>& args);

    /// The ids of the visible windows titled exactly `title`, waiting up to `timeout` for at
    /// least one.
    std::vector<std::string> Windows(const std::string& title, std::chrono::milliseconds timeout);
    /// The left button pressed and released at (x, y) of the window.
    bool Click(const std::string& window, int x, int y);
    /// The left button pressed at the first point, moved through the others, released at the
    /// last.
    bool Drag(const std::string& window, const std::vector<std::pair<int, int>>& points);
    /// The left button pressed (`down`) or released at (x, y) of the window.
    bool Press(const std::string& window, int x, int y, bool down);
    /// One notch of the mouse wheel with the pointer at (x, y) of the window: towards the
    /// user (`down`) or away.
    bool Wheel(const std::string& window, int x, int y, bool down);
    /// A key by its X name ("Return", "Down").
    bool Key(const std::string& window, const std::string& name);
    /// A key by its X name pressed (`down`) or released as the keyboard does it, to the window
    /// given the focus: held, the server repeats it.
    bool HoldKey(const std::string& window, const std::string& name, bool down);
    /// What the window shows now, read with xwd.
    std::optional<Capture> Grab(const std::string& window);

  private:
    XSession() = default;

    TempDir dir_;
    std::string display_;
    std::string xauthority_;
    std::unique_ptr<Process> server_;  // xvfb-run, holding the server while its command runs
    pid_t holder_ = -1;                // that command: ending it ends the server
};

/// Decodes xwd's output (a TrueColor ZPixmap of 24 or 32 bits a pixel).
std::optional<Capture> DecodeXwd(const std::string& bytes);

}  // namespace gyrola::test
