// A PulseAudio server of the test's own, as desktop users hear the player through: a null sink
// whose monitor a recorder takes down, on a private socket. Started as Debian's pulseaudio is
// run for measuring, waited for until its socket answers, and ended with the test.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/x_session.h"
#include "support/temp_dir.h"

namespace gyrola::test {

class PulseServer {
  public:
    /// The server; null, with the reason in `*why`, when none can start.
    static std::unique_ptr<PulseServer> Start(std::string* why);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    /// Environment entries that make a client use this server.
    std::vector<std::string> ClientEnv() const;
    /// Plays silence into the null sink, so that it runs (and its monitor records) whether the
    /// player plays or not.
    std::unique_ptr<Process> Silence(int rate) const;
    /// Records the null sink's monitor (16-bit stereo at `rate`) into its output file.
    std::unique_ptr<Process> Record(int rate) const;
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
