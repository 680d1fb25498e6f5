/*
 * Runs a private X server for a test and drives the windows on it by running command-line tools.
 * Start launches xvfb-run with a small shell command that writes the display, the authority file
 * and its own process id to a file, and the session is ready once all three can be read back. From
 * then on each program and tool gets its environment from Env, so it reaches this server and not
 * the desktop of whoever runs the tests. Input goes through xdotool, and Grab passes what xwd
 * prints to DecodeXwd. The destructor ends the shell command, which in turn brings the server
 * down.
 */
#include "desktop/x_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <thread>

#include "support/read_file.h"
#include "support/spawn.h"

namespace gyrola::test {

namespace {

using namespace std::chrono_literals;

// Reads four bytes, most significant first: 00 00 01 2C gives 300. The cast keeps a byte of 0x80
// or more from being sign-extended over the bits already gathered. The caller makes sure that at +
// 4 lies within the string.
std::uint32_t Big32(const std::string& bytes, size_t at) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

// The number of zero bits below the mask's lowest set bit: 16 for 0x00FF0000, 0 for 0x000000FF. An
// empty mask gives 0 instead of looping forever.
int Shift(std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

std::unique_ptr<XSession> XSession::Start(std::string* why, int width, int height) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) {
        *why = "xvfb-run is not installed";
        return nullptr;
    }
    std::mt19937 random(std::random_device{}());
    // A few server numbers at random, in case another test took one meanwhile.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::unique_ptr<XSession> session(new XSession());
        const auto ready = session->dir_.path() / "ready";
        const std::string number = std::to_string(100 + random() % 30000);
        // -noreset: when a test's last client leaves, the server stays as it is; a reset would
        // refuse the test's next player for a moment.
        session->server_ = std::make_unique<Process>(
            std::vector<std::string>{"xvfb-run", "-n", number, "-s",
                                     "-screen 0 " + std::to_string(width) + "x" +
                                         std::to_string(height) + "x24 -nolisten tcp -noreset",
                                     "sh", "-c",
                                     "printf '%s %s %s\\n' \"$DISPLAY\" \"$XAUTHORITY\" $$ > " +
                                         ready.string() + "; exec sleep 100000"},
            Environment(), session->dir_.path());
        // About ten seconds in all, since the wait on the server below also serves as the 10 ms
        // pause between looks.
        for (int waited = 0; waited < 1000; ++waited) {
            std::istringstream line(ReadFile(ready));
            // A file that is missing or still empty fails to parse and is read again. The id stays
            // valid after the shell's exec, because sleep takes over the same process.
            if (line >> session->display_ >> session->xauthority_ >> session->holder_) {
                return session;
            }
            if (session->server_->Wait(10ms)) break;  // xvfb-run gave up
        }
        *why = "the X server did not start: " + session->server_->err();
    }
    return nullptr;
}

XSession::~XSession() {
    // Ending the command lets xvfb-run stop the server and remove its authority file.
    if (holder_ > 0) kill(holder_, SIGTERM);
    if (server_) server_->Wait(5s);
}

std::vector<std::string> XSession::Env(const std::vector<std::string>& extra) const {
    std::vector<std::string> own = extra;
    own.push_back("DISPLAY=" + display_);
    own.push_back("XAUTHORITY=" + xauthority_);
    std::vector<std::string> env = Environment(own);
    // Taken out last, so even an entry in `extra` is dropped; a caller that wants both displays
    // adds it to the result.
    std::erase_if(env, [](const std::string& e) { return e.starts_with("WAYLAND_DISPLAY="); });
    return env;
}

std::unique_ptr<Process> XSession::Spawn(const std::vector<std::string>& args,
                                         const std::vector<std::string>& extraEnv) {
    return std::make_unique<Process>(args, Env(extraEnv), dir_.path());
}

std::optional<std::string> XSession::Tool(const std::vector<std::string>& args) {
    Process tool(args, Env(), dir_.path());
    const auto status = tool.Wait(10s);
    // A tool still running after ten seconds counts as failed, just like one with a nonzero exit
    // status.
    if (status != 0) return std::nullopt;
    return tool.out();
}

// Searches at least once, even with a zero timeout, and looks at the clock only between searches.
// The anchors make the pattern match the whole title, not a part of it.
std::vector<std::string> XSession::Windows(const std::string& title,
                                           std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> ids;
    do {
        if (auto out = Tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})) {
            std::istringstream lines(*out);
            for (std::string id; lines >> id;) ids.push_back(id);
            if (!ids.empty()) return ids;
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return ids;
}

// The pointer moves without --sync: xdotool would wait forever for a move to where the pointer
// already is, and the server keeps the move and the click in order anyway.
bool XSession::Click(const std::string& window, int x, int y) {
    return Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
                 "click", "1"})
        .has_value();
}

// Builds one xdotool command, so the button stays down between moves. Three points give move,
// press, move, move, release, with 50 ms after each move; those pauses count towards Tool's ten
// seconds, which leaves room for fewer than 200 points.
bool XSession::Drag(const std::string& window, const std::vector<std::pair<int, int>>& points) {
    if (points.empty()) return false;
    std::vector<std::string> args = {"xdotool"};
    for (size_t i = 0; i < points.size(); ++i) {
        args.insert(args.end(), {"mousemove", "--window", window, std::to_string(points[i].first),
                                 std::to_string(points[i].second), "sleep", "0.05"});
        if (i == 0) args.insert(args.end(), {"mousedown", "1"});
    }
    args.insert(args.end(), {"mouseup", "1"});
    return Tool(args).has_value();
}

bool XSession::Press(const std::string& window, int x, int y, bool down) {
    return Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
                 down ? "mousedown" : "mouseup", "1"})
        .has_value();
}

// X reports wheel notches as button clicks: 4 is away from the user, 5 is towards.
bool XSession::Wheel(const std::string& window, int x, int y, bool down) {
    return Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
                 "click", down ? "5" : "4"})
        .has_value();
}

bool XSession::Key(const std::string& window, const std::string& name) {
    return Tool({"xdotool", "key", "--window", window, name}).has_value();
}

// Without --window, xdotool sends the key as keyboard input to whatever has the focus, so the
// focus must have arrived first, hence --sync. The key stays down until a second call with `down`
// false.
bool XSession::HoldKey(const std::string& window, const std::string& name, bool down) {
    return Tool({"xdotool", "windowfocus", "--sync", window, down ? "keydown" : "keyup", name})
        .has_value();
}

std::optional<Capture> XSession::Grab(const std::string& window) {
    const auto bytes = Tool({"xwd", "-id", window, "-silent"});
    return bytes ? DecodeXwd(*bytes) : std::nullopt;
}

std::optional<Capture> DecodeXwd(const std::string& bytes) {
    // The fixed part of the header is 25 words of four bytes; this check covers all the Big32
    // reads below.
    if (bytes.size() < 100) return std::nullopt;
    const std::uint32_t headerSize = Big32(bytes, 0);
    const std::uint32_t format = Big32(bytes, 8);
    Capture c;
    c.width = static_cast<int>(Big32(bytes, 16));
    c.height = static_cast<int>(Big32(bytes, 20));
    const bool lsbFirst = Big32(bytes, 28) == 0;
    const std::uint32_t bits = Big32(bytes, 44);
    const std::uint32_t stride = Big32(bytes, 48);
    const std::uint32_t masks[3] = {Big32(bytes, 56), Big32(bytes, 60), Big32(bytes, 64)};
    const std::uint32_t colors = Big32(bytes, 76);
    // Pixels follow the header and a colour table of 12 bytes an entry: a header of 104 bytes with
    // 256 colours puts them at 3176.
    const size_t data = headerSize + static_cast<size_t>(colors) * 12;
    // Rejects sizes that are not positive before the height enters the product, and data too short
    // for all its rows.
    if (format != 2 || (bits != 32 && bits != 24) || c.width <= 0 || c.height <= 0 ||
        data + static_cast<size_t>(stride) * c.height > bytes.size()) {
        return std::nullopt;
    }
    const size_t step = bits / 8;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const size_t at = data + static_cast<size_t>(y) * stride + x * step;
            std::uint32_t p = 0;
            for (size_t i = 0; i < step; ++i) {
                const auto byte =
                    static_cast<std::uint8_t>(bytes[at + (lsbFirst ? step - 1 - i : i)]);
                // Bytes are taken from the most significant down, whichever order the image has:
                // 33 22 11 00 with the least significant first becomes 0x00112233.
                p = (p << 8) | byte;
            }
            std::uint32_t rgb = 0;
            // Red, green and blue are appended in turn, so 0x00112233 grows as 0x11, 0x1122,
            // 0x112233. Bits outside the masks, such as the padding byte of a 32-bit pixel, drop
            // out.
            for (const std::uint32_t mask : masks) rgb = (rgb << 8) | ((p & mask) >> Shift(mask));
            c.pixels.push_back(rgb);
        }
    }
    return c;
}

}  // namespace gyrola::test
