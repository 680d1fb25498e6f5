// The ready buffer between the library's thread and an audio output that pulls on its own
// real-time thread: mixed frames in a ring, copied out under a short lock that nothing else holds
// while it works.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace gyrola::device::sound {

class Output {
  public:
    /// A ring of `capacity` stereo frames.
    explicit Output(int capacity);

    /// The output's side: copies what is ready, silence for the rest. Only copies.
    void Pull(std::int16_t* out, int frames);

    /// Frames that the output has taken so far (silence for lack of data not counted).
    std::int64_t heard() const;
    /// Frames written and not yet taken.
    int buffered() const;
    int capacity() const { return capacity_; }
    /// The most frames the output has asked for at once: the buffer must hold that much.
    int largestPull() const;

    /// Appends interleaved stereo frames; the caller keeps within the free room.
    void Write(std::span<const std::int16_t> samples);
    /// Drops every frame not yet taken; returns heard() at that moment.
    std::int64_t Discard();

  private:
    mutable std::mutex mutex_;
    // Not zeroed: a page of it is first touched when written, so an output that never takes
    // from the ring (a clock-driven one) never maps it.
    std::unique_ptr<std::int16_t[]> ring_;
    int capacity_;
    std::int64_t read_ = 0;   // frames taken by the output
    std::int64_t write_ = 0;  // frames written
    int largestPull_ = 0;
};

}  // namespace gyrola::device::sound
