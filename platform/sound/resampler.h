// Converts a stream's stereo float frames from its own rate to the mix rate with libsoxr's
// high-quality filter (flat to 20 kHz, images below -120 dB). Equal rates pass through
// untouched, so that a file at the mix rate is heard exactly as decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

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

    int source_;
    int target_;
    std::unique_ptr<soxr, Deleter> soxr_;  // null when the rates are equal
};

}  // namespace gyrola::device::sound
