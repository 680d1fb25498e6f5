// What a test's PulseAudio server plays, as heard: its null sink's monitor recorded by parec,
// and when each frame was heard. With the fine silence playing (PulseServer::Silence) the
// monitor hands on what the sink has played, and at most one of the silence's pieces more, in
// bursts: the burst that comes soonest after it was heard tells how the recording's frames
// line up with the clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/pulse_server.h"

namespace gyrola::test {

class MonitorRecording {
  public:
    using Clock = std::chrono::steady_clock;

    /// Starts recording the sink's monitor as 16-bit stereo at `rate`.
    MonitorRecording(const PulseServer& server, int rate);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    /// Waits (30 s at most) until the recording holds `frames` frames: what the sink played up
    /// to there has been handed on. False when it never does.
    bool AwaitFrames(double frames) const;
    /// Waits until a second has been recorded: the sink runs with the fine silence, and the
    /// recording follows what it plays.
    bool AwaitRunning() const { return AwaitFrames(rate_); }
    /// Everything recorded so far, interleaved stereo.
    std::vector<std::int16_t> Samples() const;
    std::size_t frames() const;
    /// The frame of the recording heard at `at`, told by the bursts of the few seconds around
    /// it (the sink's clock and this one drift apart a little); within a piece of the silence
    /// and the time a burst takes to arrive, never after the truth.
    double FrameAt(Clock::time_point at) const;

  private:
    void Read(int fd);

    int rate_;
    mutable std::mutex mutex_;
    std::string bytes_;
    std::vector<std::pair<Clock::time_point, std::size_t>> bursts_;  // when, frames by then
    int held_ = -1;  // the pipe's writing end, held while recording
    std::unique_ptr<Process> parec_;
    std::thread reader_;
};

}  // namespace gyrola::test
