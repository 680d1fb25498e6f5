// Converts stereo float frames from a stream's rate to the mix rate. Equal rates pass
// through; an exact halving uses a half-band filter; every other ratio a polyphase
// Kaiser-windowed sinc whose phases are exact for the rational ratios of the MPEG rates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sound/vector_kernels.h"

namespace gyrola::device::sound {

class Resampler {
  public:
    Resampler(int sourceRate, int targetRate);

    int sourceRate() const { return src_; }
    int targetRate() const { return dst_; }

    /// Input frames before a position that the filter looks at. After a seek, feeding this
    /// many frames before the target first (as `history`) makes the output continue
    /// seamlessly; fewer are padded with silence.
    int lookBack() const { return lookBack_; }

    /// Starts over. The first `history` frames fed afterwards only prime the filter; the
    /// first output frame is the one at the input frame after them.
    void Reset(int history);

    /// Room for `frames` more input frames at the end of the input, valid until the next call.
    /// A decoder that writes straight into it spares Feed() the copy.
    std::span<float> Room(std::size_t frames);
    /// Appends interleaved stereo input frames; frames already written at the start of Room()
    /// stay where they are.
    void Feed(std::span<const float> samples);
    /// No more input follows: the last output frames become available.
    void Finish();
    bool finished() const { return finished_; }

    /// Output frames that the input fed so far allows.
    std::size_t Ready() const;
    /// True once finished and every output frame has been produced.
    bool Drained() const { return finished_ && Ready() == 0; }

    /// Writes min(frames, Ready()) interleaved output frames; returns how many.
    std::size_t Produce(float* out, std::size_t frames);

  private:
    enum class Kind { Copy, Halve, Polyphase };
    struct Filter;
    static std::shared_ptr<const Filter> FilterFor(int sourceRate, int targetRate);

    void Grow(std::size_t frames);
    float* Frame(std::int64_t index);
    void Compact();
    void ProduceCopy(float* out, std::size_t n);
    void ProduceHalve(float* out, std::size_t n);
    void ProducePolyphase(float* out, std::size_t n);

    VectorKernels kernels_;
    int src_;
    int dst_;
    std::shared_ptr<const Filter> filter_;  // shared by every stream of the same rates
    Kind kind_;
    int lookBack_ = 0;          // input frames needed before the centre
    int lookAhead_ = 0;         // and after it
    std::vector<float> input_;  // interleaved input frames; frame 0 is the oldest one kept
    std::int64_t frames_ = 0;   // frames of it in use
    std::int64_t pos_ = 0;      // input index of the next output's centre
    std::int64_t frac_ = 0;     // its fraction, in units of 1/dst_
    std::int64_t realEnd_ = 0;  // index one past the last real input frame
    bool finished_ = false;
};

}  // namespace gyrola::device::sound
