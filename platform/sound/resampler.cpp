#include "sound/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gyrola::device::sound {

void Resampler::Deleter::operator()(soxr* resampler) const {
    soxr_delete(resampler);
}

Resampler::Resampler(int sourceRate, int targetRate) : source_(sourceRate), target_(targetRate) {
    if (source_ == target_) return;
    // High quality: 20-bit precision, linear phase, a pass band flat within 0.01 dB to 91% of
    // the lower rate's Nyquist frequency.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_error_t error = nullptr;
    soxr_.reset(soxr_create(source_, target_, 2, &error, &io, &quality, nullptr));
    // Only memory can run out here: both rates are within what the library checks.
    if (error) soxr_.reset();
    // The mirror spans the filter's reach (a few hundred frames), in a number of input frames
    // that makes a whole number of output frames, so that dropping its output moves nothing.
    // Rates whose whole numbers lie too far apart go without it.
    constexpr std::int64_t kReach = 256;
    constexpr std::int64_t kMostStep = 2048;
    const std::int64_t common = std::gcd(source_, target_);
    const std::int64_t step = source_ / common;
    if (step <= kMostStep) {
        mirror_ = step * ((kReach + step - 1) / step);
        mirrorOutput_ = mirror_ / step * (target_ / common);
    }
}

std::size_t Resampler::Room(std::size_t frames) const {
    if (!soxr_) return frames;
    return frames * static_cast<std::size_t>(target_) / static_cast<std::size_t>(source_) + 64;
}

std::int64_t Resampler::OutputFrames(std::int64_t frames) const {
    if (!soxr_) return frames;
    return std::llround(static_cast<double>(frames) * target_ / source_);
}

std::size_t Resampler::Process(std::span<const float> in, std::span<float> out) {
    std::size_t written = 0;
    std::size_t taken = 0;
    // The room given holds all the input makes; the filter keeps what it cannot give yet.
    while (taken < in.size() / 2 && written < out.size() / 2) {
        std::size_t used = 0;
        std::size_t made = 0;
        soxr_process(soxr_.get(), in.data() + 2 * taken, in.size() / 2 - taken, &used,
                     out.data() + 2 * written, out.size() / 2 - written, &made);
        taken += used;
        written += made;
        if (used == 0 && made == 0) break;
    }
    return written;
}

void Resampler::Lead(std::span<const float> first) {
    const auto frames = static_cast<std::int64_t>(first.size() / 2);
    if (mirror_ == 0 || frames <= mirror_) return;  // too short to mirror: none
    // Frame j of the mirror stands at time j - mirror_: 2 x[0] - x[mirror_ - j].
    std::vector<float> mirror(static_cast<std::size_t>(2 * mirror_));
    for (std::int64_t j = 0; j < mirror_; ++j) {
        for (std::size_t c = 0; c < 2; ++c) {
            mirror[static_cast<std::size_t>(2 * j) + c] =
                2 * first[c] - first[static_cast<std::size_t>(2 * (mirror_ - j)) + c];
        }
    }
    toDrop_ = mirrorOutput_;
    scratch_.resize(2 * Room(static_cast<std::size_t>(mirror_)));
    toDrop_ -= static_cast<std::int64_t>(Process(mirror, scratch_));
}

void Resampler::Remember(std::span<const float> in) {
    const auto keep = static_cast<std::size_t>(2 * (mirror_ + 1));
    last_.insert(last_.end(), in.begin(), in.end());
    if (last_.size() > keep) last_.erase(last_.begin(), last_.end() - static_cast<long>(keep));
}

std::size_t Resampler::Convert(std::span<const float> in, std::span<float> out) {
    if (!started_) {
        started_ = true;
        Lead(in);
    }
    Remember(in);
    taken_ += static_cast<std::int64_t>(in.size() / 2);
    std::size_t written = 0;
    if (toDrop_ > 0) {
        // What the leading mirror still makes comes first, and is let go.
        scratch_.resize(out.size() + static_cast<std::size_t>(2 * toDrop_));
        const std::size_t made = Process(in, scratch_);
        const std::size_t dropped = std::min<std::size_t>(made, static_cast<std::size_t>(toDrop_));
        toDrop_ -= static_cast<std::int64_t>(dropped);
        written = std::min(made - dropped, out.size() / 2);
        std::copy_n(scratch_.begin() + static_cast<long>(2 * dropped), 2 * written, out.begin());
    } else {
        written = Process(in, out);
    }
    given_ += static_cast<std::int64_t>(written);
    return written;
}

void Resampler::Finish() {
    finished_ = true;
    const auto frames = static_cast<std::int64_t>(last_.size() / 2);
    if (mirror_ > 0 && frames == mirror_ + 1) {
        // Frame j of the mirror stands j + 1 frames past the last: 2 x[n] - x[n - 1 - j].
        const std::size_t n = static_cast<std::size_t>(mirror_);
        std::vector<float> mirror(2 * n);
        for (std::size_t j = 0; j < n; ++j) {
            for (std::size_t c = 0; c < 2; ++c) {
                mirror[2 * j + c] = 2 * last_[2 * n + c] - last_[2 * (n - 1 - j) + c];
            }
        }
        scratch_.resize(2 * Room(n));
        const std::size_t made = Process(mirror, scratch_);
        tail_.insert(tail_.end(), scratch_.begin(), scratch_.begin() + static_cast<long>(2 * made));
    }
    for (std::size_t made = 1; made > 0;) {
        scratch_.resize(2 * 1024);
        made = 0;
        soxr_process(soxr_.get(), nullptr, 0, nullptr, scratch_.data(), 1024, &made);
        tail_.insert(tail_.end(), scratch_.begin(), scratch_.begin() + static_cast<long>(2 * made));
    }
    // What the leading mirror made is let go, what the trailing one made beyond the stream's
    // own length too: the stream makes exactly OutputFrames of its input.
    const auto drop = static_cast<std::size_t>(2 * std::max<std::int64_t>(toDrop_, 0));
    tail_.erase(tail_.begin(), tail_.begin() + static_cast<long>(std::min(drop, tail_.size())));
    toDrop_ = 0;
    const std::int64_t left = std::max<std::int64_t>(0, OutputFrames(taken_) - given_);
    if (static_cast<std::int64_t>(tail_.size() / 2) > left) {
        tail_.resize(static_cast<std::size_t>(2 * left));
    }
}

std::size_t Resampler::Drain(std::span<float> out) {
    if (!soxr_) return 0;
    if (!finished_) Finish();
    const std::size_t n = std::min(out.size() / 2, tail_.size() / 2 - tailGiven_);
    std::copy_n(tail_.begin() + static_cast<long>(2 * tailGiven_), 2 * n, out.begin());
    tailGiven_ += n;
    given_ += static_cast<std::int64_t>(n);
    return n;
}

void Resampler::Reset() {
    if (!soxr_) return;
    soxr_clear(soxr_.get());
    started_ = false;
    toDrop_ = 0;
    taken_ = 0;
    given_ = 0;
    last_.clear();
    tail_.clear();
    tailGiven_ = 0;
    finished_ = false;
}

}  // namespace gyrola::device::sound
