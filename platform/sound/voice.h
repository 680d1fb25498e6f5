// A stream's sound on the output timeline: the frames made for it ahead of the mix, the gain
// they are heard at, and where the sound starts and ends. A voice outlives its stream's play:
// a stop fades it out over a short ramp, and an ended stream closed early plays out what it
// still had, both from what the voice holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace gyrola::device::sound {

class Voice {
  public:
    /// A voice whose first frame is output frame `start`, heard at `gain` (linear).
    Voice(std::int64_t start, float gain, bool asDecoded);

    std::int64_t start() const { return start_; }
    /// Output frame after the last frame made so far.
    std::int64_t made() const { return bufferStart_ + static_cast<std::int64_t>(used_); }
    /// Output frame after its last one, once known.
    std::optional<std::int64_t> end() const { return end_; }
    /// Output frame after which nothing more is heard: its end, or where its file failed.
    std::optional<std::int64_t> lastSound() const;
    /// Its frames are the decoder's own, at unity gain heard exactly as decoded.
    bool asDecoded() const { return asDecoded_; }

    /// Room for `frames` more frames after the last one made, valid until Commit.
    std::span<float> Room(std::size_t frames);
    /// Makes the first `frames` of the room part of the voice.
    void Commit(std::size_t frames);
    /// No frames follow the ones made: the voice ends there.
    void Finish() { end_ = made(); }
    /// Its file failed: silence from the frames made on, and no end.
    void Fail(std::int64_t at);
    bool failed() const { return silentFrom_.has_value(); }
    /// Drops what was made from `frame` on and ends there (a stop).
    void CutAt(std::int64_t frame);
    /// Starts over at `frame` with nothing made (a seek that nobody heard yet).
    void Restart(std::int64_t frame);
    /// Frames before `frame` will never be mixed again.
    void Forget(std::int64_t frame);

    /// The gain at output frame `frame`.
    float GainAt(std::int64_t frame) const;
    /// From output frame `from` on, the gain moves over `frames` frames to `target`.
    void RampTo(std::int64_t from, float target, std::int64_t frames);
    /// The gain is `gain` everywhere (the voice is not heard yet).
    void SetGain(float gain);
    /// A voice not heard yet: its gain, or the end of its ramp, becomes `gain`.
    void Retarget(float gain);

    /// Frames [first, first + count) of the mix it sounds in, clipped to where it sounds.
    struct Span {
        std::int64_t first = 0;
        std::int64_t count = 0;
    };
    Span Sounding(std::int64_t first, std::int64_t count) const;
    /// Adds to `cuts` each frame within (first, first + count) where it starts or stops
    /// sounding, its gain starts or stops moving, or its frames wrap around its ring.
    void AddChanges(std::int64_t first, std::int64_t count, std::vector<std::int64_t>& cuts) const;
    /// True when it sounds within [first, first + count) at unity gain throughout.
    bool UnityOver(std::int64_t first, std::int64_t count) const;
    /// True when its gain is 0 wherever it sounds within [first, first + count).
    bool MutedOver(std::int64_t first, std::int64_t count) const;
    /// Its gain where it sounds within [first, first + count), when the same throughout.
    std::optional<float> SteadyGain(std::int64_t first, std::int64_t count) const;
    /// Its frames from output frame `first` on, as made (before the gain), up to the next
    /// change AddChanges gives.
    const float* Samples(std::int64_t first) const { return Frame(first); }
    /// Adds (or with `replace`, writes) its frames [first, first + count) times their gain
    /// into `mix`, which holds the frames from `mixFirst` on.
    void MixInto(float* mix, std::int64_t mixFirst, std::int64_t first, std::int64_t count,
                 bool replace) const;

    // The library's bookkeeping, guarded by its lock.
    std::uint64_t stream = 0;  // the stream making it, 0 once it plays on alone
    bool noticed = false;      // its end notice has gone out

  private:
    /// The ring's place of the frame `frame` frames after the first one kept.
    std::size_t Place(std::size_t frame) const;
    /// Makes the ring hold at least `frames` frames, with `room` frames of spill room.
    void Grow(std::size_t frames, std::size_t room);
    const float* Frame(std::int64_t frame) const;

    std::int64_t start_;
    bool asDecoded_;
    // The frames made and kept, interleaved stereo, in a ring that is reused as the mix moves
    // on: nothing is moved while it plays. Room for new frames may run past its end into the
    // spill room, from where they are copied to its front.
    std::unique_ptr<float[]> ring_;
    std::size_t capacity_ = 0;                // frames in the ring
    std::size_t spill_ = 0;                   // frames of spill room after it
    std::size_t head_ = 0;                    // ring place of the first frame kept
    std::size_t used_ = 0;                    // frames kept
    std::int64_t bufferStart_;                // output frame of the first frame kept
    std::optional<std::int64_t> end_;         // once known
    std::optional<std::int64_t> silentFrom_;  // its file failed here
    // The gain: `from` until rampStart_, then a straight line to `to` over rampFrames_.
    float from_;
    float to_;
    std::int64_t rampStart_ = 0;
    std::int64_t rampFrames_ = 0;
};

}  // namespace gyrola::device::sound
