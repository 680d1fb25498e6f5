/*
 * Runs a sound server for one test, with a null sink and a socket in a folder of its own. Start
 * hands it out only after a client has been answered, so the other methods find it serving.
 * Silence and SinkInputFormats run programs with ClientEnv, which leads them to this server and
 * not the desktop's, while Underruns reads the server's log.
 */
#include "support/pulse_server.h"

#include <unistd.h>

#include <sstream>
#include <thread>

#include "support/spawn.h"

namespace gyrola::test {

using namespace std::chrono_literals;

std::unique_ptr<PulseServer> PulseServer::Start(std::string* why, int sinkRate) {
    if (access("/usr/bin/pulseaudio", X_OK) != 0 || access("/usr/bin/parec", X_OK) != 0) {
        *why = "pulseaudio and pulseaudio-utils are not installed";
        return nullptr;
    }
    std::unique_ptr<PulseServer> server(new PulseServer());
    const auto run = server->dir_.path() / "run";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    // PulseAudio puts its socket at pulse/native under XDG_RUNTIME_DIR, which is set to `run`
    // below; the two have to agree, or the wait never finds it.
    server->socket_ = run / "pulse" / "native";
    std::string sink = "--load=module-null-sink sink_name=null";
    // A rate of 0 leaves the choice to the server; 48000 adds " rate=48000".
    if (sinkRate) sink += " rate=" + std::to_string(sinkRate);
    std::vector<std::string> args = {"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                                     sink,
                                     // Clients need no cookie: the socket is in a folder only its
                                     // owner can enter.
                                     "--load=module-native-protocol-unix auth-anonymous=1",
                                     // Its debug lines tell when a stream ran dry.
                                     "--log-target=stderr", "--log-level=debug"};
    server->server_ = std::make_unique<Process>(
        args,
        Environment({"XDG_RUNTIME_DIR=" + run.string(), "HOME=" + server->dir_.path().string()}),
        server->dir_.path());
    // Ready once a client is served on its socket.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(server->socket_)) {
            Process info({"pactl", "info"}, server->ClientEnv(), server->dir_.path());
            if (info.Wait(10s) == 0) return server;
        }
        // Serves as the pause between tries and notices a server that has ended: any status, even
        // 0, gives up at once.
        if (server->server_->Wait(50ms)) break;
    }
    *why = "the sound server did not start: " + server->server_->err();
    return nullptr;
}

PulseServer::~PulseServer() {
    server_.reset();  // killed, as a test's server has nothing to keep
}

std::vector<std::string> PulseServer::ClientEnv() const {
    return Environment({"PULSE_SERVER=unix:" + socket_.string(), "HOME=" + dir_.path().string(),
                        "XDG_RUNTIME_DIR=" + (dir_.path() / "run").string()});
}

std::unique_ptr<Process> PulseServer::Silence(int rate) const {
    return std::make_unique<Process>(std::vector<std::string>{FINE_SILENCE, std::to_string(rate)},
                                     ClientEnv(), dir_.path());
}

// Counts over the server's whole life, so a test of one stretch has to compare the counts before
// and after it. It depends on the debug log level set in Start.
int PulseServer::Underruns() const {
    const std::string log = server_->err();
    int count = 0;
    for (auto at = log.find("Implicit underrun"); at != std::string::npos;
         at = log.find("Implicit underrun", at + 1)) {
        ++count;
    }
    return count;
}

std::vector<std::string> PulseServer::SinkInputFormats() const {
    // One line a stream: index, sink, client, driver and, last, its format.
    Process list({"pactl", "list", "short", "sink-inputs"}, ClientEnv(), dir_.path());
    std::vector<std::string> formats;
    // A failed listing looks the same as no streams: an empty list.
    if (list.Wait(10s) != 0) return formats;
    std::istringstream lines(list.out());
    for (std::string line; std::getline(lines, line);) {
        // What follows the last tab is the format, such as "s16le 2ch 44100Hz"; a line without
        // tabs is passed over.
        if (const auto tab = line.rfind('\t'); tab != std::string::npos) {
            formats.push_back(line.substr(tab + 1));
        }
    }
    return formats;
}

}  // namespace gyrola::test
