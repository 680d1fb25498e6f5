#include "sound/voice.h"

#include <algorithm>

namespace gyrola::device::sound {

namespace {

// Forgotten frames are moved out once there are this many and they are most of the buffer:
// few moves, and a buffer no larger than what is ahead of the mix.
constexpr std::size_t kCompactFrames = 8192;

}  // namespace

Voice::Voice(std::int64_t start, float gain, bool asDecoded)
    : start_(start), asDecoded_(asDecoded), bufferStart_(start), from_(gain), to_(gain) {}

std::optional<std::int64_t> Voice::lastSound() const {
    if (silentFrom_) return silentFrom_;
    return end_;
}

std::span<float> Voice::Room(std::size_t frames) {
    if (dead_ >= kCompactFrames && dead_ > used_) {
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(2 * dead_), 2 * used_,
                    samples_.begin());
        dead_ = 0;
    }
    const std::size_t at = 2 * (dead_ + used_);
    // Grown by doubling and never shrunk: a frame's samples are zeroed once, when the buffer
    // first grows, and not again however often it is reused.
    if (samples_.size() < at + 2 * frames) {
        samples_.resize(std::max(at + 2 * frames, 2 * samples_.size()));
    }
    return {samples_.data() + at, 2 * frames};
}

void Voice::Commit(std::size_t frames) {
    used_ += frames;
}

void Voice::Fail(std::int64_t at) {
    if (!silentFrom_) silentFrom_ = std::max(at, start_);
}

void Voice::CutAt(std::int64_t frame) {
    frame = std::max(frame, bufferStart_);
    if (frame < made()) used_ = static_cast<std::size_t>(frame - bufferStart_);
    end_ = end_ ? std::min(*end_, frame) : frame;
}

void Voice::Restart(std::int64_t frame) {
    start_ = frame;
    bufferStart_ = frame;
    used_ = 0;
    dead_ = 0;
    end_.reset();
    silentFrom_.reset();
    noticed = false;
}

void Voice::Forget(std::int64_t frame) {
    const std::int64_t drop =
        std::clamp<std::int64_t>(frame - bufferStart_, 0, static_cast<std::int64_t>(used_));
    dead_ += static_cast<std::size_t>(drop);
    used_ -= static_cast<std::size_t>(drop);
    bufferStart_ += drop;
}

float Voice::GainAt(std::int64_t frame) const {
    if (frame <= rampStart_) return from_;
    const std::int64_t into = frame - rampStart_;
    if (into >= rampFrames_) return to_;
    return from_ + (to_ - from_) * static_cast<float>(into) / static_cast<float>(rampFrames_);
}

void Voice::RampTo(std::int64_t from, float target, std::int64_t frames) {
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
    if (span.count == 0) return std::nullopt;
    const bool ramping = from_ != to_ && span.first + span.count > rampStart_ &&
                         span.first < rampStart_ + rampFrames_;
    if (ramping) return std::nullopt;
    return GainAt(span.first);
}

void Voice::AddChanges(std::int64_t first, std::int64_t count,
                       std::vector<std::int64_t>& cuts) const {
    const auto add = [&](std::int64_t frame) {
        if (frame > first && frame < first + count) cuts.push_back(frame);
    };
    add(start_);
    add(made());
    if (const auto last = lastSound()) add(*last);
    if (from_ != to_) {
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
    return samples_.data() + 2 * (dead_ + static_cast<std::size_t>(frame - bufferStart_));
}

void Voice::MixInto(float* mix, std::int64_t mixFirst, std::int64_t first, std::int64_t count,
                    bool replace) const {
    float* out = mix + 2 * (first - mixFirst);
    const float* in = Frame(first);
    const std::int64_t rampEnd = rampStart_ + rampFrames_;
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t frame = first + done;
        // Runs of constant gain are scaled in one loop; the ramp frame by frame.
        std::int64_t run = count - done;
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
