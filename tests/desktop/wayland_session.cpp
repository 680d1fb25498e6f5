/*
 * Runs weston nested as a window on the test's X server, launches Wayland clients inside it, and
 * checks captured pictures for a face drawn at a whole-number scale. Start brings the compositor
 * up and keeps the X id of its window, which MovePointer then aims at through xdotool. Between
 * actions the pointer rests in the bottom-right corner, the one area BlackAround leaves out, so a
 * capture meant for that check needs the pointer parked. FindFace yields the top-left position
 * that BlackAround takes.
 */
#include "desktop/wayland_session.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/spawn.h"

namespace gyrola::test {

using namespace std::chrono_literals;

std::unique_ptr<WaylandSession> WaylandSession::Start(XSession& x,
                                                      const std::filesystem::path& runtimeDir,
                                                      int width, int height, std::string* why) {
    std::filesystem::create_directories(runtimeDir);
    chmod(runtimeDir.c_str(), 0700);  // as weston wants its runtime folder
    // The desktop shell on a plain black background, with no panel that could cover a window
    // and no screen lock; weston starts no XWayland unless told to.
    const auto config = runtimeDir / "weston.ini";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before weston is spawned to read it.
    std::ofstream(config) << "[core]\nxwayland=false\nidle-time=0\n"
                          << "[shell]\npanel-position=none\nbackground-color=0xff000000\n"
                          << "locking=false\nanimation=none\nclose-animation=none\n"
                          << "startup-animation=none\n";
    std::unique_ptr<WaylandSession> session(new WaylandSession(x));
    session->width_ = width;
    session->height_ = height;
    session->socket_ = runtimeDir / "wayland-gyrola-test";
    session->weston_ = x.Spawn(
        {"weston", "--backend=x11-backend.so", "--use-pixman", "--config=" + config.string(),
         "--width=" + std::to_string(width), "--height=" + std::to_string(height),
         "--socket=" + session->socket_.filename().string(), "--shell=desktop-shell.so"},
        {"XDG_RUNTIME_DIR=" + runtimeDir.string()});
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        // Weston has already exited, so waiting out the 20 s is pointless; its error output goes
        // into the reason below.
        if (session->weston_->Wait(0ms)) break;
        if (std::filesystem::exists(session->socket_) && session->window_.empty()) {
            const auto found =
                x.Tool({"xdotool", "search", "--onlyvisible", "--class", "^Weston Compositor$"});
            // When the search fails or finds nothing, the id stays empty and the next round
            // searches again; of several ids the first is taken.
            std::istringstream(found.value_or("")) >> session->window_;
        }
        // The pointer comes into the output from outside, as the compositor sees a pointer
        // arrive only that way.
        if (!session->window_.empty() &&
            x.Tool({"xdotool", "mousemove", "--sync", std::to_string(width + 10),
                    std::to_string(height + 10)}) &&
            session->ParkPointer()) {
            return session;
        }
        std::this_thread::sleep_for(50ms);
    }
    *why = "weston did not come up: " + session->weston_->err();
    return nullptr;
}

std::unique_ptr<Process> WaylandSession::Spawn(const std::vector<std::string>& args,
                                               const std::vector<std::string>& extraEnv,
                                               const std::filesystem::path& outputDir) {
    // DISPLAY and XAUTHORITY are removed after the environment is put together, so a client cannot
    // fall back to X and pass without using Wayland.
    std::vector<std::string> own = extraEnv;
    own.push_back("WAYLAND_DISPLAY=" + socket_.string());
    std::vector<std::string> env = Environment(own);
    std::erase_if(env, [](const std::string& e) {
        return e.starts_with("DISPLAY=") || e.starts_with("XAUTHORITY=");
    });
    return std::make_unique<Process>(args, env, outputDir);
}

bool WaylandSession::ParkPointer() {
    return MovePointer(width_ - 1, height_ - 1);
}

bool WaylandSession::MovePointer(int x, int y) {
    return x_
        .Tool({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y)})
        .has_value();
}

// Clicks wherever the pointer is, so MovePointer has to come first; parking afterwards means each
// further click needs its own move.
bool WaylandSession::Click() {
    return x_.Tool({"xdotool", "click", "1"}).has_value() && ParkPointer();
}

namespace {

// The pointer's picture reaches this far into the output from its bottom-right corner.
constexpr int kParkedPointer = 32;

// The bounds test comes first so that no pixel outside the capture is read. Each face pixel must
// fill a scale by scale block: at scale 2, columns 4 and 5 both compare with face column 2.
bool Shows(const Capture& shot, const device::Image& face, int scale, int x, int y) {
    if (x < 0 || y < 0 || x + face.width * scale > shot.width ||
        y + face.height * scale > shot.height) {
        return false;
    }
    for (int row = 0; row < face.height * scale; ++row) {
        for (int column = 0; column < face.width * scale; ++column) {
            const auto want = face.pixels[(row / scale) * face.width + column / scale];
            if (shot.At(x + column, y + row) != want) return false;
        }
    }
    return true;
}

}  // namespace

// With `at` given, only that place is tested, which shows whether the face stayed put. Otherwise
// the first match wins, going row by row from the top; a scaled face larger than the capture gives
// nothing.
std::optional<std::pair<int, int>> FindFace(const Capture& shot, const device::Image& face,
                                            int scale, std::optional<std::pair<int, int>> at) {
    if (at) {
        if (Shows(shot, face, scale, at->first, at->second)) return at;
        return std::nullopt;
    }
    for (int y = 0; y + face.height * scale <= shot.height; ++y) {
        for (int x = 0; x + face.width * scale <= shot.width; ++x) {
            // Comparing the corner pixel first spares the full comparison at most positions where
            // the face cannot be.
            if (shot.At(x, y) == face.pixels[0] && Shows(shot, face, scale, x, y)) {
                return std::pair(x, y);
            }
        }
    }
    return std::nullopt;
}

bool BlackAround(const Capture& shot, const device::Image& face, int scale,
                 std::pair<int, int> at) {
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool onFace = x >= at.first && y >= at.second &&
                                x < at.first + face.width * scale &&
                                y < at.second + face.height * scale;
            // In a capture 640 wide and 480 high this leaves out x from 608 and y from 448.
            const bool pointer =
                x >= shot.width - kParkedPointer && y >= shot.height - kParkedPointer;
            if (!onFace && !pointer && shot.At(x, y) != 0) return false;
        }
    }
    return true;
}

}  // namespace gyrola::test
