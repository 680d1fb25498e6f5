/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, and holds the
 * usage and version texts. ParseCommandLine hands the arguments to a Reader, whose Read loop gives
 * one option at a time to Step; Step checks it and stores it in the options, taking the following
 * argument too when that is the value. Whatever sets the action to something other than Run, be it
 * a request for help or an error, ends the loop.
 */
#include "host/options.h"

#include <charconv>
#include <optional>

#include "host/quote.h"

namespace gyrola::device {

namespace {

// The error messages take these bounds from here, but Usage spells the same numbers out in its
// text, so a change has to be made in both places.
constexpr int kMinSide = 64;
constexpr int kMaxSide = 4096;
constexpr int kMaxScale = 16;
constexpr int kMinMixRate = 8000;
constexpr int kMaxMixRate = 192000;

// Accepts a decimal number only when it fills the whole text: "12" gives 12, while "12px", " 12",
// "+12" and an empty text give nothing, as does a number too large for int. A minus sign is read,
// so negative values are left to the caller's range check.
std::optional<int> Integer(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "WxH" with both sides within the device's bounds.
bool ParseScreen(std::string_view text, Options& options) {
    // The split is at the first 'x': "240x320" gives 240 and 320, while "240x320x2" leaves "320x2"
    // for the height, which Integer refuses.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    const auto w = Integer(text.substr(0, x));
    const auto h = Integer(text.substr(x + 1));
    if (!w || !h || *w < kMinSide || *w > kMaxSide || *h < kMinSide || *h > kMaxSide) {
        return false;
    }
    // Both sides are stored only after both have passed, so a refused size leaves the earlier one
    // whole.
    options.width = *w;
    options.height = *h;
    return true;
}

// Serves a single reading: next_ only moves forward, and Read and Step share it, so that Step can
// consume a value that stands as an argument of its own.
class Reader {
  public:
    explicit Reader(std::span<const std::string_view> args) : args_(args) {}

    // What depends on a combination of options is settled after the loop, so the order in which
    // they were given does not matter.
    CommandLine Read() {
        CommandLine result;
        // The action is tested before each argument, so "--help --bogus" shows the help, while
        // "--bogus --help" is an error. Step leaves next_ on the last argument it used, and the
        // increment here moves past it.
        for (; next_ < args_.size() && result.action == CommandLine::Action::Run; ++next_) {
            Step(args_[next_], result);
        }
        // A headless run is a device of its own: it neither finds nor answers the player
        // on the desktop, so a script always runs and writes its outputs.
        if (result.options.headless) result.options.singleInstance = false;
        return result;
    }

  private:
    void Step(std::string_view arg, CommandLine& out) {
        // A bare "--" is refused like a plain word or a single-dash option; there are no
        // positional arguments.
        if (arg.substr(0, 2) != "--" || arg.size() == 2) {
            return Fail(out, "unexpected argument " + Quoted(arg));
        }
        // --name=value and --name value are the same.
        std::optional<std::string_view> inlineValue;
        std::string_view name = arg;
        // Only the first '=' separates, so a value may hold more of them: "--storage=/a=b" gives
        // "/a=b".
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        Options& o = out.options;
        if (name == "--help" || name == "--version" || name == "--headless" ||
            name == "--no-display-power" || name == "--no-mpris" || name == "--no-resume") {
            // An empty inline value counts too, so "--headless=" is refused.
            if (inlineValue) return Fail(out, std::string(name) + " takes no value");
            if (name == "--help") out.action = CommandLine::Action::Help;
            if (name == "--version") out.action = CommandLine::Action::Version;
            if (name == "--headless") o.headless = true;
            if (name == "--no-display-power") o.displayPowerEscape = false;
            if (name == "--no-mpris") o.mediaControl = false;
            if (name == "--no-resume") o.resume = false;
            return;
        }
        if (name == "--fullscreen") {
            if (inlineValue) return Fail(out, "--fullscreen takes no value");
            o.fullscreen = true;
            return;
        }
        // The name is checked before a value is looked for, so a misspelt option is reported as
        // unknown and not as lacking a value. A name added here also needs its own branch below,
        // or it ends in the last one, which turns headless on.
        const bool known = name == "--storage" || name == "--config-dir" || name == "--scale" ||
                           name == "--screen" || name == "--mix-rate" || name == "--script" ||
                           name == "--screenshot" || name == "--audio-out" || name == "--formats" ||
                           name == "--wheel-device";
        if (!known) return Fail(out, "unknown option " + Quoted(name));
        std::string_view value;
        if (inlineValue) {
            // A single dash is still a value, so "--audio-out -" works and "--scale -1" reaches
            // the range check. A value that begins with two dashes can be given only after '='.
            value = *inlineValue;
        } else if (next_ + 1 < args_.size() && args_[next_ + 1].substr(0, 2) != "--") {
            value = args_[++next_];  // an option that follows is not taken for a value
        }
        // Catches both a missing value and an empty one, as in "--scale=".
        if (value.empty()) return Fail(out, std::string(name) + " needs a value");

        if (name == "--scale") {
            const auto scale = Integer(value);
            // The test for no number comes first, because the comparisons read through the
            // optional.
            if (!scale || *scale < 1 || *scale > kMaxScale) {
                return Fail(out, "--scale: expected a whole number from 1 to " +
                                     std::to_string(kMaxScale) + ", got " + Quoted(value));
            }
            o.scale = *scale;
        } else if (name == "--screen") {
            if (!ParseScreen(value, o)) {
                return Fail(out, "--screen: expected WIDTHxHEIGHT, each from " +
                                     std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                                     ", got " + Quoted(value));
            }
        } else if (name == "--mix-rate") {
            const auto rate = Integer(value);
            if (!rate || *rate < kMinMixRate || *rate > kMaxMixRate) {
                return Fail(out, "--mix-rate: expected a rate in Hz from " +
                                     std::to_string(kMinMixRate) + " to " +
                                     std::to_string(kMaxMixRate) + ", got " + Quoted(value));
            }
            o.mixRate = *rate;
        } else if (name == "--formats") {
            if (value != "mp3" && value != "all") {
                return Fail(out, "--formats: expected mp3 or all, got " + Quoted(value));
            }
            // Assigned either way, so a later "--formats all" undoes an earlier "--formats mp3".
            o.onlyMp3 = value == "mp3";
        } else if (name == "--storage") {
            o.storage = value;
        } else if (name == "--config-dir") {
            o.configDir = value;
        } else if (name == "--wheel-device") {
            // Repeats add up here, in the order given; for the other options with a value the last
            // one wins.
            o.wheelDevices.emplace_back(value);
        } else {
            // The headless outputs make no sense on the desktop, so they imply --headless.
            o.headless = true;
            if (name == "--script") o.script = value;
            if (name == "--screenshot") o.screenshot = value;
            if (name == "--audio-out") o.audioOut = value;
        }
    }

    // Setting the action is what stops Read. Options stored before the error stay in the result,
    // so a caller has to look at the action first.
    static void Fail(CommandLine& out, std::string error) {
        out.action = CommandLine::Action::Error;
        out.error = std::move(error);
    }

    // Views only: the argument texts have to outlive the reading.
    std::span<const std::string_view> args_;
    size_t next_ = 0;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
    return Reader(args).Read();
}

// Plain text that nothing ties to the parser, so a new option, bound or default has to be written
// here by hand.
std::string Usage() {
    return "Usage: gyrola [OPTION]...\n"
           "A wheel-driven music player, in a desktop window or headless.\n"
           "\n"
           "  --storage DIR        the folder the player browses (default: your music\n"
           "                       folder, else the bundled demo library)\n"
           "  --config-dir DIR     where settings are kept (default: $XDG_CONFIG_HOME/gyrola)\n"
           "  --scale N            window zoom, 1 to 16 (default: the largest that fits)\n"
           "  --screen WxH         the device screen in pixels, 64 to 4096 a side\n"
           "                       (default: 240x320)\n"
           "  --fullscreen         fill the display: the largest whole zoom, centred on black\n"
           "  --mix-rate HZ        the sound's rate, 8000 to 192000 (default: the sound\n"
           "                       card's own; 44100 headless)\n"
           "  --formats mp3|all    the music listed and played: MP3 only, as the handheld\n"
           "                       did, or also FLAC, Ogg Vorbis, Opus and AAC/ALAC in\n"
           "                       MP4 (default: all)\n"
           "  --no-resume          start at the main menu, not where the last run left off\n"
           "  --headless           run without a window, on a virtual clock\n"
           "  --script FILE        headless: play the pen and key events of FILE\n"
           "  --screenshot FILE    headless: write the screen as a PNG when the run ends\n"
           "  --audio-out FILE     headless: write everything that played as a WAV file\n"
           "                       ('-': to the standard output, as a streamed WAV)\n"
           "  --no-display-power   the display cannot be switched off\n"
           "  --no-mpris           do not offer the player on the session bus (MPRIS) to the\n"
           "                       desktop's media controls; the media keys still work\n"
           "  --wheel-device PATH  read a rotary encoder, click wheel or button board from\n"
           "                       its input device (/dev/input/eventN; the 'input' group\n"
           "                       may read it); may be given more than once\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "\n"
           "In the window the left mouse button or a finger on a touch screen is the stylus:\n"
           "stroke the wheel, press the buttons. The keys:\n"
           "  Enter                the centre button (choose), as is keypad Enter\n"
           "  Left                 MENU (back), as are Escape and Backspace\n"
           "  Right                PLAY/PAUSE, as is Space\n"
           "  Up, Down             one step of the wheel, up or down a list, the volume\n"
           "  mouse wheel          one step of the wheel per notch, as Up and Down\n"
           "  media keys           play/pause, stop, next and previous track\n"
           "  F11                  full screen on and off\n"
           "A wheel device turns the wheel one step per detent (clockwise: as Down), and its\n"
           "buttons are the keys above: KEY_ENTER the centre, KEY_LEFT, KEY_BACK and KEY_MENU\n"
           "MENU, KEY_RIGHT PLAY/PAUSE, KEY_UP and KEY_DOWN the wheel, and the media keys.\n"
           "With no X or Wayland display the player fills the console through SDL's kmsdrm\n"
           "driver (the 'video' and 'input' groups may use it).\n"
           "On a desktop with a session bus, its media controls (the sound menu, playerctl,\n"
           "a phone through KDE Connect) reach the player as well (MPRIS).\n"
           "The sound goes to PulseAudio's server when one runs, else through SDL's audio;\n"
           "SDL_AUDIODRIVER=NAME chooses SDL's driver NAME.\n"
           "Quit in the main menu, closing the window and the desktop's end of the session\n"
           "(SIGTERM, SIGHUP, SIGINT) keep volume, shuffle, repeat, skin and the last folder\n"
           "for the next start; the next start opens the track that played, paused where it\n"
           "was, at any end (even a power cut, to the last 15 s).\n"
           "\n"
           "--script, --screenshot and --audio-out imply --headless. A script holds one\n"
           "command a line ('#' starts a comment; coordinates are device pixels):\n"
           "  wait MS | down X Y | move X Y | up X Y | tap X Y | key NAME\n"
           "  | screenshot FILE | close\n"
           "where NAME is RETURN, LEFT, RIGHT, UP, DOWN or a code such as 0x41.\n"
           "\n"
           "Exit status: the player's own, 1 when the device cannot start or an output cannot\n"
           "be written, 2 for a bad command line or script.\n";
}

// Starting from a std::string makes the plus a concatenation, as two literals cannot be added.
// Unlike the usage text, the line has no newline at its end.
std::string VersionLine() {
    return std::string("gyrola ") + GYROLA_VERSION;
}

}  // namespace gyrola::device
