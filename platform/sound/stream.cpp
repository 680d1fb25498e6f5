#include "sound/stream.h"

#include <algorithm>
#include <limits>

namespace gyrola::device::sound {

Stream::Stream(std::unique_ptr<Decoder> decoder, int mixRate)
    : decoder_(std::move(decoder)),
      resampler_(decoder_->rate(), mixRate),
      mixRate_(mixRate),
      length_(decoder_->length()),
      sourceRate_(decoder_->rate()) {}

int Stream::lengthMs() const {
    return FrameToMs(length_);
}

int Stream::FrameToMs(std::int64_t frame) const {
    const std::int64_t ms = frame * 1000 / decoder_->rate();
    return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

std::int64_t Stream::MsToFrame(int ms) const {
    // Rounded up, so that the frame reads back as the same millisecond.
    const std::int64_t rate = decoder_->rate();
    return std::min((static_cast<std::int64_t>(ms) * rate + 999) / 1000, Limit());
}

std::int64_t Stream::Limit() const {
    return decodedEnd_ >= 0 ? std::min(decodedEnd_, length_) : length_;
}

std::int64_t Stream::PositionAt(std::int64_t heard) const {
    if (channel < 0) return stoppedAt;
    if (heard <= anchorOut_) return anchorFrame_;
    const std::int64_t moved = (heard - anchorOut_) * sourceRate_ / mixRate_;
    return std::min(anchorFrame_ + moved, Limit());
}

void Stream::StartAt(std::int64_t frame, std::int64_t out) {
    anchorFrame_ = std::clamp<std::int64_t>(frame, 0, Limit());
    anchorOut_ = out;
    produced_ = out;
    seekPending_ = true;
}

std::int64_t Stream::ExpectedEndFrame() const {
    if (AtEnd()) return produced_;
    const std::int64_t end = decodedEnd_ >= 0 ? decodedEnd_ : length_;
    const std::int64_t left = std::max<std::int64_t>(0, end - anchorFrame_);
    return anchorOut_ + (left * mixRate_ + sourceRate_ - 1) / sourceRate_;
}

void Stream::ApplySeek() {
    seekPending_ = false;
    // Frames before the target prime the filter, so that a rewind continues seamlessly.
    const std::int64_t history = std::min<std::int64_t>(anchorFrame_, resampler_.lookBack());
    if (decoder_->rate() != sourceRate_) {
        sourceRate_ = decoder_->rate();
        resampler_ = Resampler(sourceRate_, mixRate_);
    }
    resampler_.Reset(static_cast<int>(history));
    decoded_ = anchorFrame_ - history;
    if (!decoder_->Seek(decoded_)) MarkFailed(anchorFrame_);
}

void Stream::Decode(std::size_t frames) {
    // One frame more than asked for: a stream that ends exactly at the end of a block then
    // knows it has ended, and its end is due with that block, not with a later one.
    while (!fileFailed_ && !resampler_.finished() && resampler_.Ready() <= frames) {
        const std::span<const float> samples =
            decoder_->Decode(resampler_.Room(Decoder::kFrameSamples / 2));
        if (!samples.empty()) {
            resampler_.Feed(samples);
            decoded_ += static_cast<std::int64_t>(samples.size() / 2);
            continue;
        }
        if (decoder_->fileFailed()) {
            MarkFailed(PositionAt(produced_));
            return;
        }
        decodedEnd_ = decoded_;
        resampler_.Finish();
    }
}

std::size_t Stream::Prepare(std::size_t frames) {
    if (seekPending_ && !fileFailed_) ApplySeek();
    Decode(frames);
    if (fileFailed_) return frames;
    return std::min(frames, resampler_.Ready());
}

void Stream::MixInto(float* mix, std::size_t frames, float gain, bool first) {
    if (first) {
        // The first stream is converted straight into the mix, then scaled there.
        const std::size_t got = resampler_.Produce(mix, frames);
        if (gain != 1.0f) {
            for (std::size_t i = 0; i < 2 * got; ++i) mix[i] *= gain;
        }
        std::fill(mix + 2 * got, mix + 2 * frames, 0.0f);
    } else {
        if (scratch_.size() < 2 * frames) scratch_.resize(2 * frames);
        const std::size_t got = resampler_.Produce(scratch_.data(), frames);
        for (std::size_t i = 0; i < 2 * got; ++i) mix[i] += gain * scratch_[i];
    }
    // A stream whose file failed plays silence for the rest, without reaching an end.
    produced_ += static_cast<std::int64_t>(frames);
}

void Stream::MarkFailed(std::int64_t at) {
    if (fileFailed_) return;
    fileFailed_ = true;
    decodedEnd_ = std::max<std::int64_t>(0, at);
}

void Stream::CheckFile(std::int64_t heard) {
    if (!decoder_->CheckFile()) MarkFailed(PositionAt(heard));
}

bool Stream::TakeFailure() {
    if (!fileFailed_ || failureReported_) return false;
    failureReported_ = true;
    return true;
}

}  // namespace gyrola::device::sound
