/*
 * Records what the player's executable sounds like by three routes, and makes the reference decode
 * to set beside it. Each route writes a registry file holding the volume, runs the program on a
 * storage folder and reduces the stereo sound to its left channel. The headless route hands over
 * its input beforehand as a script, while the two window routes share PlayInWindow, which drives
 * xdotool and calls back just before each key so that its place in the sound can be noted.
 * Intermediate files have fixed names in the work folder, so runs sharing that folder must not
 * overlap.
 */
#include "runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/monitor_recording.h"
#include "support/process.h"
#include "support/pulse_server.h"
#include "support/read_file.h"
#include "support/reference_decode.h"
#include "support/spawn.h"
#include "tools/audio/wav.h"

namespace gyrola::listen {

namespace {

using namespace std::chrono_literals;

// Starts `args` with `extraEnv` added to this process's environment; its output goes to
// `out`, or nowhere.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
            const std::filesystem::path& out = "/dev/null") {
    const pid_t pid = test::Spawn(args, test::Environment(extraEnv), out);
    if (pid < 0) throw std::runtime_error("cannot run " + args[0]);
    return pid;
}

// Runs `args` to its end; its standard output.
std::string Run(const std::vector<std::string>& args, const std::filesystem::path& work) {
    const auto out = work / "run.out";
    const pid_t pid = Spawn(args, {}, out);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status, so it counts as failed just as a nonzero exit
    // does.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(args[0] + " failed");
    }
    return test::ReadFile(out);
}

// The input must be interleaved stereo: {L0, R0, L1, R1} gives {L0, L1}, and a last sample without
// its partner is dropped.
std::vector<std::int16_t> LeftOf(const std::vector<std::int16_t>& stereo) {
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
}

// xdotool's name of a key of the player's scripts.
std::string XdotoolKey(const std::string& key) {
    // X key names are case-sensitive; a key other than these two passes unchanged, so it must
    // already be a name xdotool knows.
    return key == "RIGHT" ? "Right" : key == "DOWN" ? "Down" : key;
}

// A file that does not exist yet counts as 0 bytes, so a key sent before any sound was written
// lands on frame 0.
std::uintmax_t SizeOf(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

}  // namespace

std::filesystem::path Player::Config(int volume) const {
    const auto config = work_ / ("config-" + std::to_string(volume));
    std::filesystem::create_directories(config);
    char value[16];
    // A registry dword is eight hex digits: volume 100 becomes 00000064.
    std::snprintf(value, sizeof value, "%08x", volume);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a player can read it.
    std::ofstream(config / "registry.reg")
        << "GYROLA REGISTRY "
           "1\n\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n\"Volume\"=dword:"
        << value << "\n";
    return config;
}

void Player::PlayInWindow(pid_t pid, const std::vector<KeyEvent>& keys, int ms,
                          const std::function<void()>& sending) const {
    const std::string window =
        Run({"xdotool", "search", "--sync", "--pid", std::to_string(pid)}, work_);
    // The search prints one window id per line; the first is taken.
    const std::string id = window.substr(0, window.find('\n'));
    std::this_thread::sleep_for(1s);
    for (int i = 0; i < 3; ++i) {
        Run({"xdotool", "mousemove", "--window", id, "120", "220", "click", "1"}, work_);
    }
    // The clock starts after the third click. Key delays add up, each counted from the end of the
    // xdotool call before it, but the end is a fixed moment, so slow calls do not lengthen the run
    // unless they overrun `ms`.
    const auto started = std::chrono::steady_clock::now();
    for (const KeyEvent& key : keys) {
        std::this_thread::sleep_for(std::chrono::milliseconds(key.afterMs));
        sending();
        Run({"xdotool", "key", "--window", id, XdotoolKey(key.key)}, work_);
    }
    std::this_thread::sleep_until(started + std::chrono::milliseconds(ms));
}

Recording Player::Headless(const std::filesystem::path& storage, int mixRate, int volume,
                           const std::vector<KeyEvent>& keys, int ms) const {
    const auto wav = work_ / "headless.wav";
    const auto script = work_ / "headless.script";
    {
        std::ofstream lines(script);
        lines << "wait 300\ntap 120 220\nwait 100\ntap 120 220\nwait 100\ntap 120 220\n";
        int at = 0;
        for (const KeyEvent& key : keys) {
            lines << "wait " << key.afterMs << "\nkey " << key.key << "\n";
            at += key.afterMs;
        }
        // Fills up what the keys leave of `ms`: with keys after 500 and 700 ms and 3000 in all, it
        // waits 1800. Keys that run past `ms` leave a wait of 0.
        lines << "wait " << std::max(0, ms - at) << "\n";
    }
    std::vector<std::string> args = {
        executable_.string(),    "--headless", "--storage",     storage.string(), "--config-dir",
        Config(volume).string(), "--script",   script.string(), "--audio-out",    wav.string()};
    if (mixRate) args.insert(args.end(), {"--mix-rate", std::to_string(mixRate)});
    Run(args, work_);
    const fixtures::Pcm pcm = fixtures::ReadWav(wav);
    return {pcm.rate, LeftOf(pcm.samples), {}};
}

Recording Player::Desktop(const std::filesystem::path& storage, int mixRate, int volume,
                          const std::vector<KeyEvent>& keys, int ms) const {
    const auto raw = work_ / "desktop.raw";
    // An earlier run's file would give false key frames until the player opens its own.
    std::filesystem::remove(raw);
    std::vector<std::string> args = {executable_.string(),
                                     "--storage",
                                     storage.string(),
                                     "--config-dir",
                                     Config(volume).string(),
                                     "--scale",
                                     "1"};
    if (mixRate) args.insert(args.end(), {"--mix-rate", std::to_string(mixRate)});
    const auto run = work_ / "run";
    std::filesystem::create_directories(run);
    // The XDG rules want the runtime directory open to its owner alone.
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    const pid_t pid = Spawn(args, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string(),
                                   "XDG_RUNTIME_DIR=" + run.string()});
    Recording recording;
    // The disk output is written as it plays: its size tells the frame being played.
    PlayInWindow(pid, keys, ms, [&] { recording.keyFrames.push_back(SizeOf(raw) / 4); });
    // The file is read only once the player has ended, when nothing more can be added to it.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    const std::string bytes = test::ReadFile(raw);
    std::vector<std::int16_t> stereo(bytes.size() / 2);
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * 2);
    recording.left = LeftOf(stereo);
    // What SDL's disk output plays at when the player asks for its own rate.
    recording.rate = mixRate ? mixRate : 44100;
    return recording;
}

Recording Player::Server(const std::filesystem::path& storage, int rate, int volume,
                         const std::vector<KeyEvent>& keys, int ms) const {
    std::string why;
    const auto pulse = test::PulseServer::Start(&why, rate);
    if (!pulse) throw std::runtime_error("no sound server: " + why);
    const auto silence = pulse->Silence(rate);
    test::MonitorRecording recording(*pulse, rate);
    // The recording must be running before the player starts, or the first sound could be missed.
    if (!recording.AwaitRunning()) throw std::runtime_error("the sound server records nothing");
    test::Process player({executable_.string(), "--storage", storage.string(), "--config-dir",
                          Config(volume).string(), "--scale", "1"},
                         pulse->ClientEnv(), work_);
    // Moments are kept here rather than frames, and turned into frames once the recording has
    // caught up.
    std::vector<std::chrono::steady_clock::time_point> sent;
    PlayInWindow(player.pid(), keys, ms, [&] { sent.push_back(std::chrono::steady_clock::now()); });
    // The monitor hands on what was heard in bursts, up to a second after.
    if (!recording.AwaitFrames(recording.FrameAt(std::chrono::steady_clock::now()) + rate / 10)) {
        throw std::runtime_error("the sound server's recording stopped");
    }
    Recording heard{rate, LeftOf(recording.Samples()), {}};
    for (const auto at : sent) {
        // The clamp comes before the cast, since a negative double has no defined value as an
        // unsigned integer.
        heard.keyFrames.push_back(static_cast<std::size_t>(std::max(0.0, recording.FrameAt(at))));
    }
    return heard;
}

Recording Reference(const std::filesystem::path& file, int rate,
                    const std::filesystem::path& work) {
    fixtures::Pcm pcm = test::ReferenceDecode(file, work);
    // A decode already at `rate` skips sox, so its samples stay exactly as decoded.
    if (pcm.rate != rate) {
        const auto decoded = work / "reference.wav";
        const auto converted = work / "reference-rate.wav";
        fixtures::WriteWav(decoded, pcm);
        Run({"sox", decoded.string(), "-r", std::to_string(rate), converted.string(), "rate", "-v"},
            work);
        pcm = fixtures::ReadWav(converted);
    }
    return {pcm.rate, LeftOf(pcm.samples), {}};
}

}  // namespace gyrola::listen
