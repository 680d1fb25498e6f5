// Converts a stream's stereo float frames from its own rate to the mix rate with libsoxr's
// high-quality filter (flat to 20 kHz, images below -120 dB). Equal rates pass through
// untouched, so that a file at the mix rate is heard exactly as decoded. The filter sees the
// stream's first and last frames go on as their mirror image (odd about the frame), not fall
// to silence, so that a stream joined to the one before or after it without a gap starts and
// ends as the music does, with no step the filter made; what the mirror makes is not heard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct soxr;

namespace gyrola::device::sound {

class Resampler {
  public:
    Resampler(int sourceRate, int targetRate);

    int sourceRate() const { return source_; }
    int targetRate() const { return target_; }
    /// True when the rates are equal: frames are heard as decoded.
    bool passes() const { return !soxr_; }

    /// Output frames that `frames` input frames make at most, at any one call.
    std::size_t Room(std::size_t frames) const;
    /// Output frames that `frames` input frames from a start make in all.
    std::int64_t OutputFrames(std::int64_t frames) const;

    /// Converts the interleaved stereo `in` into `out` (room for Room() frames); returns the
    /// frames written. Only for rates that differ.
    std::size_t Convert(std::span<const float> in, std::span<float> out);
    /// The input has ended: writes the filter's last frames into `out`, as many as fit;
    /// returns the frames written, 0 once there are none left.
    std::size_t Drain(std::span<float> out);
    /// Starts over with no history (after a seek).
    void Reset();

  private:
    struct Deleter {
        void operator()(soxr* resampler) const;
    };

    /// Converts as much of `in` as fits `out`; the frames written.
    std::size_t Process(std::span<const float> in, std::span<float> out);
    /// Feeds the mirror of the stream's first frames before them.
    void Lead(std::span<const float> first);
    /// Keeps the last frames of `in`, for the mirror after the last one.
    void Remember(std::span<const float> in);
    /// The filter's last frames, with the mirror after the stream's end fed, into `tail_`.
    void Finish();

    int source_;
    int target_;
    std::unique_ptr<soxr, Deleter> soxr_;  // null when the rates are equal
    std::int64_t mirror_ = 0;        // input frames a mirror takes: its output is a whole number
    std::int64_t mirrorOutput_ = 0;  // the output frames they make
    bool started_ = false;           // the stream's first frames went in
    std::int64_t toDrop_ = 0;        // output frames of the leading mirror not yet let go
    std::int64_t taken_ = 0;         // the stream's own input frames since the start
    std::int64_t given_ = 0;         // output frames handed on since the start
    std::vector<float> last_;        // the stream's last frames so far, mirror_ + 1 at most
    std::vector<float> scratch_;     // output that is not heard
    std::vector<float> tail_;        // the filter's last frames, once the input ended
    std::size_t tailGiven_ = 0;      // frames of tail_ handed on
    bool finished_ = false;          // tail_ holds all there is
};

}  // namespace gyrola::device::sound
