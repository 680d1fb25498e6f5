// A PulseAudio server of the test's own, as desktop users hear the player through: a null sink
// whose monitor a recorder takes down (support/monitor_recording.h), on a private socket. Started
// as Debian's pulseaudio is run for measuring, waited for until its socket answers, and ended with
// the test.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace gyrola::test {

class PulseServer {
  public:
    /// The server, its sink at `sinkRate` (0: the server's own, 44,100 Hz); null, with the
    /// reason in `*why`, when none can start.
    static std::unique_ptr<PulseServer> Start(std::string* why, int sinkRate = 0);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    /// Environment entries that make a client use this server.
    std::vector<std::string> ClientEnv() const;
    /// Plays silence into the null sink, so that it runs (and its monitor records) whether the
    /// player plays or not, in pieces so short that its monitor records only what was heard:
    /// what a player writes over what the sink rendered ahead is recorded as it is heard.
    std::unique_ptr<Process> Silence(int rate) const;
    /// Its own folder, for the files of the programs it serves.
    const std::filesystem::path& dir() const { return dir_.path(); }
    /// The sample format of each stream playing into the sink, as `pactl` writes it
    /// ("s16le 2ch 44100Hz").
    std::vector<std::string> SinkInputFormats() const;
    /// Times so far that a stream ran dry at the server: what it played then was silence.
    int Underruns() const;

  private:
    PulseServer() = default;

    TempDir dir_;
    std::filesystem::path socket_;
    std::unique_ptr<Process> server_;
};

}  // namespace gyrola::test
