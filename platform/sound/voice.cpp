/*
 * Keeps a voice's frames in a ring addressed by output frame, and works out its gain from the
 * frame number alone. Room and Commit add frames at the back, Forget drops them from the front,
 * and MixInto only reads, so that a stretch can be mixed again as long as it has not been
 * forgotten. The frame at head_ is always output frame bufferStart_, and the methods that move one
 * keep the other in step.
 */
#include "sound/voice.h"

#include <algorithm>

namespace gyrola::device::sound {

namespace {

// The ring's first size: what a voice holds ahead of the mix at the usual rates, so that it
// seldom grows.
constexpr std::size_t kFirstFrames = 16384;

}  // namespace

Voice::Voice(std::int64_t start, float gain, bool asDecoded)
    : start_(start), asDecoded_(asDecoded), bufferStart_(start), from_(gain), to_(gain) {}

std::optional<std::int64_t> Voice::lastSound() const {
    if (silentFrom_) return silentFrom_;
    return end_;
}

// One subtraction is enough, as head_ is inside the ring and `frame` is at most its capacity. With
// no ring yet, this gives 0.
std::size_t Voice::Place(std::size_t frame) const {
    const std::size_t place = head_ + frame;
    return place >= capacity_ ? place - capacity_ : place;
}

void Voice::Grow(std::size_t frames, std::size_t room) {
    // Not zeroed: a page is first touched when a frame is made there.
    const std::size_t capacity = std::max({frames, 2 * capacity_, kFirstFrames});
    const std::size_t spill = std::max(room, spill_);
    auto ring = std::make_unique_for_overwrite<float[]>(2 * (capacity + spill));
    // The kept frames are laid out from the front again, oldest first. With capacity 16384, head
    // 16000 and 1000 frames kept, 384 come from the ring's end and then 616 from its front.
    const std::size_t toEnd = std::min(used_, capacity_ - head_);
    std::copy_n(ring_.get() + 2 * head_, 2 * toEnd, ring.get());
    std::copy_n(ring_.get(), 2 * (used_ - toEnd), ring.get() + 2 * toEnd);
    ring_ = std::move(ring);
    capacity_ = capacity;
    spill_ = spill;
    head_ = 0;
}

std::span<float> Voice::Room(std::size_t frames) {
    // The spill room must take a whole request, so that the span is contiguous wherever it starts.
    // Growing moves the ring, and pointers from Samples are then stale.
    if (used_ + frames > capacity_ || frames > spill_) Grow(used_ + frames, frames);
    // It may run past the ring's end into the spill room; Commit moves that part to the front.
    return {ring_.get() + 2 * Place(used_), 2 * frames};
}

void Voice::Commit(std::size_t frames) {
    const std::size_t at = Place(used_);
    // With capacity 16384, 1024 frames placed at 16000 leave 640 in the spill room to copy to the
    // front. They overwrite no kept frame, as Room made sure that all of them fit.
    if (at + frames > capacity_) {
        std::copy_n(ring_.get() + 2 * capacity_, 2 * (at + frames - capacity_), ring_.get());
    }
    used_ += frames;
}

void Voice::Fail(std::int64_t at) {
    if (!silentFrom_) silentFrom_ = std::max(at, start_);
}

void Voice::CutAt(std::int64_t frame) {
    // Frames already forgotten can't be cut, and a cut never moves a known end later.
    frame = std::max(frame, bufferStart_);
    if (frame < made()) used_ = static_cast<std::size_t>(frame - bufferStart_);
    end_ = end_ ? std::min(*end_, frame) : frame;
}

void Voice::Restart(std::int64_t frame) {
    start_ = frame;
    bufferStart_ = frame;
    used_ = 0;
    head_ = 0;
    end_.reset();
    silentFrom_.reset();
    noticed = false;
}

void Voice::Forget(std::int64_t frame) {
    // Clamped both ways: an earlier frame drops nothing, and one past the last made drops only
    // what is there, so made() stays the same.
    const std::int64_t drop =
        std::clamp<std::int64_t>(frame - bufferStart_, 0, static_cast<std::int64_t>(used_));
    head_ = Place(static_cast<std::size_t>(drop));
    used_ -= static_cast<std::size_t>(drop);
    bufferStart_ += drop;
}

float Voice::GainAt(std::int64_t frame) const {
    // The frame at rampStart_ still has the old gain. From 1 to 0 over 100 frames from 1000, frame
    // 1025 has 0.75 and frame 1100 has 0. A length of 0 never reaches the division.
    if (frame <= rampStart_) return from_;
    const std::int64_t into = frame - rampStart_;
    if (into >= rampFrames_) return to_;
    return from_ + (to_ - from_) * static_cast<float>(into) / static_cast<float>(rampFrames_);
}

void Voice::RampTo(std::int64_t from, float target, std::int64_t frames) {
    // Read before the old ramp is overwritten, so that a ramp begun in the middle of another goes
    // on from the gain reached there.
    from_ = GainAt(from);
    to_ = target;
    rampStart_ = from;
    rampFrames_ = std::max<std::int64_t>(1, frames);
}

void Voice::SetGain(float gain) {
    from_ = gain;
    to_ = gain;
    rampFrames_ = 0;
}

void Voice::Retarget(float gain) {
    // A length of 0 means that no ramp is set; otherwise the ramp keeps its starting gain and only
    // its target changes.
    if (rampFrames_ == 0) from_ = gain;
    to_ = gain;
}

Voice::Span Voice::Sounding(std::int64_t first, std::int64_t count) const {
    std::int64_t last = first + count;
    last = std::min(last, made());
    if (const auto stop = lastSound()) last = std::min(last, *stop);
    first = std::max(first, start_);
    return {first, std::max<std::int64_t>(0, last - first)};
}

std::optional<float> Voice::SteadyGain(std::int64_t first, std::int64_t count) const {
    const Span span = Sounding(first, count);
    // No value means either that nothing sounds here or that the gain may move, so UnityOver and
    // MutedOver are both false for a silent stretch.
    if (span.count == 0) return std::nullopt;
    const bool ramping = from_ != to_ && span.first + span.count > rampStart_ &&
                         span.first < rampStart_ + rampFrames_;
    if (ramping) return std::nullopt;
    return GainAt(span.first);
}

// The cuts are appended unsorted and may repeat.
void Voice::AddChanges(std::int64_t first, std::int64_t count,
                       std::vector<std::int64_t>& cuts) const {
    const auto add = [&](std::int64_t frame) {
        if (frame > first && frame < first + count) cuts.push_back(frame);
    };
    add(start_);
    add(made());
    // Where its frames go on at the ring's front.
    add(bufferStart_ + static_cast<std::int64_t>(capacity_ - head_));
    if (const auto last = lastSound()) add(*last);
    if (from_ != to_) {
        // The first frame whose gain differs from the old one, as GainAt still gives that at
        // rampStart_.
        add(rampStart_ + 1);
        add(rampStart_ + rampFrames_);
    }
}

bool Voice::UnityOver(std::int64_t first, std::int64_t count) const {
    return SteadyGain(first, count) == 1.0f;
}

bool Voice::MutedOver(std::int64_t first, std::int64_t count) const {
    return SteadyGain(first, count) == 0.0f;
}

const float* Voice::Frame(std::int64_t frame) const {
    return ring_.get() + 2 * Place(static_cast<std::size_t>(frame - bufferStart_));
}

// Reads straight on from the first frame, so the range must lie within the frames kept and not
// cross the ring's wrap, one of the cuts AddChanges gives.
void Voice::MixInto(float* mix, std::int64_t mixFirst, std::int64_t first, std::int64_t count,
                    bool replace) const {
    float* out = mix + 2 * (first - mixFirst);
    const float* in = Frame(first);
    const std::int64_t rampEnd = rampStart_ + rampFrames_;
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t frame = first + done;
        // Runs of constant gain are scaled in one loop; the ramp frame by frame.
        std::int64_t run = count - done;
        // For a ramp of 100 frames from 1000, frames 900 to 1199 split into runs of 101, 99 and
        // 100: old gain, ramp, new gain.
        const bool inRamp = from_ != to_ && frame > rampStart_ && frame < rampEnd;
        if (inRamp) {
            run = std::min(run, rampEnd - frame);
        } else if (frame <= rampStart_) {
            run = std::min(run, rampStart_ + 1 - frame);
        }
        const std::size_t n = 2 * static_cast<std::size_t>(run);
        float* o = out + 2 * done;
        const float* x = in + 2 * done;
        if (inRamp) {
            for (std::size_t i = 0; i < n; i += 2) {
                const float g = GainAt(frame + static_cast<std::int64_t>(i / 2));
                o[i] = (replace ? 0.0f : o[i]) + g * x[i];
                o[i + 1] = (replace ? 0.0f : o[i + 1]) + g * x[i + 1];
            }
        } else {
            const float g = GainAt(frame);
            if (replace) {
                for (std::size_t i = 0; i < n; ++i) o[i] = g * x[i];
            } else {
                for (std::size_t i = 0; i < n; ++i) o[i] += g * x[i];
            }
        }
        done += run;
    }
}

}  // namespace gyrola::device::sound
