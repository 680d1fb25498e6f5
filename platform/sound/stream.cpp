/*
 * Fills the voice a stream plays as with decoded frames, and reckons where the stream stands.
 * StartAt only records an anchor, a source frame paired with an output frame; the next Make moves
 * the decoder there and decodes block by block until the voice reaches the wanted frame, ends or
 * fails. Positions come from the anchor rather than from decoded_, because decoding runs ahead of
 * what is heard. The end of the data or a file failure sets decodedEnd_, which Limit() takes into
 * account.
 */
#include "sound/stream.h"

#include <algorithm>
#include <limits>

namespace gyrola::device::sound {

// decoder_ is declared before resampler_ and length_, so it is already set when their initialisers
// read it.
Stream::Stream(std::unique_ptr<Decoder> decoder, int mixRate)
    : decoder_(std::move(decoder)),
      resampler_(decoder_->rate(), mixRate),
      mixRate_(mixRate),
      length_(decoder_->length()) {}

int Stream::lengthMs() const {
    return FrameToMs(length_);
}

int Stream::FrameToMs(std::int64_t frame) const {
    const std::int64_t ms = frame * 1000 / decoder_->rate();
    return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

std::int64_t Stream::MsToFrame(int ms) const {
    if (ms == reportedMs_) return std::min(reportedFrame_, Limit());
    // Rounded up, so that the frame reads back as the same millisecond.
    const std::int64_t rate = decoder_->rate();
    // At 44100 Hz, 2 ms gives frame 89, which reads back as 2; rounded down, frame 88 would read
    // back as 1.
    return std::min((static_cast<std::int64_t>(ms) * rate + 999) / 1000, Limit());
}

int Stream::Report(std::int64_t frame) {
    reportedMs_ = FrameToMs(frame);
    reportedFrame_ = frame;
    return reportedMs_;
}

void Stream::StopAt(std::int64_t frame, std::int64_t heard) {
    // Just before: no longer ago than a preempted caller takes between its two calls.
    constexpr int kJustBeforeMs = 50;
    const std::int64_t since =
        heard - static_cast<std::int64_t>(decoder_->rate()) * kJustBeforeMs / 1000;
    // At 44100 Hz the window is 2205 source frames; a report taken beyond `frame` is left as it
    // was.
    if (reportedMs_ >= 0 && reportedFrame_ >= since && reportedFrame_ <= frame) {
        reportedFrame_ = frame;
    }
    stoppedAt = frame;
}

std::int64_t Stream::Limit() const {
    return decodedEnd_ >= 0 ? std::min(decodedEnd_, length_) : length_;
}

std::int64_t Stream::PositionAt(std::int64_t heard) const {
    if (channel < 0) return stoppedAt;
    if (heard <= anchorOut_) return anchorFrame_;
    // With a 22050 Hz source and a 44100 Hz mix, 4410 output frames past the anchor are 2205
    // source frames.
    const std::int64_t moved = (heard - anchorOut_) * resampler_.sourceRate() / mixRate_;
    return std::min(anchorFrame_ + moved, Limit());
}

void Stream::StartAt(std::int64_t frame, std::int64_t out) {
    anchorFrame_ = std::clamp<std::int64_t>(frame, 0, Limit());
    anchorOut_ = out;
    // Only marked here, so several moves before the next Make cost one decoder seek.
    seekPending_ = true;
}

std::int64_t Stream::ExpectedEnd() const {
    // Unlike in Limit(), data found to run past length_ counts in full.
    const std::int64_t end = decodedEnd_ >= 0 ? decodedEnd_ : length_;
    return anchorOut_ + resampler_.OutputFrames(std::max<std::int64_t>(0, end - anchorFrame_));
}

void Stream::ApplySeek() {
    seekPending_ = false;
    resampler_.Reset();
    decoded_ = anchorFrame_;
    if (!decoder_->Seek(anchorFrame_)) MarkFailed(anchorFrame_);
}

void Stream::Make(Voice& voice, std::int64_t upTo) {
    if (seekPending_ && !fileFailed_) ApplySeek();
    while (voice.made() < upTo && !voice.end() && !voice.failed()) {
        if (fileFailed_) {
            voice.Fail(voice.made());
            return;
        }
        // Frames at the mix rate are decoded straight into the voice.
        const std::span<float> room =
            resampler_.passes() ? voice.Room(Decoder::kFrameSamples / 2) : std::span<float>{};
        if (scratch_.size() < Decoder::kFrameSamples) scratch_.resize(Decoder::kFrameSamples);
        const std::span<const float> samples = decoder_->Decode(room.empty() ? scratch_ : room);
        if (samples.empty()) {
            if (decoder_->fileFailed()) {
                // decoded_ may be ahead of the voice by what the resampler still holds, so the
                // failure is placed by the frames made.
                MarkFailed(PositionAt(voice.made()));
                voice.Fail(voice.made());
                return;
            }
            decodedEnd_ = decoded_;
            DrainInto(voice);
            voice.Finish();
            return;
        }
        std::span<const float> frame = samples;
        if (decoder_->rate() != resampler_.sourceRate()) {
            // A stream joined from parts at different rates: what the old rate left in the
            // filter is heard first.
            if (frame.data() != scratch_.data()) {
                // DrainInto takes and commits room in the voice, after which a block decoded into
                // the earlier room could no longer be relied on.
                std::copy(frame.begin(), frame.end(), scratch_.begin());
                frame = std::span(scratch_).first(frame.size());
            }
            DrainInto(voice);
            resampler_ = Resampler(decoder_->rate(), mixRate_);
        }
        const std::size_t frames = frame.size() / 2;
        decoded_ += static_cast<std::int64_t>(frames);
        if (!resampler_.passes()) {
            voice.Commit(resampler_.Convert(frame, voice.Room(resampler_.Room(frames))));
        } else if (frame.data() == room.data()) {
            voice.Commit(frames);
        } else {
            std::copy(frame.begin(), frame.end(), voice.Room(frames).begin());
            voice.Commit(frames);
        }
    }
}

void Stream::DrainInto(Voice& voice) {
    for (std::size_t made = 1; made > 0;) {
        made = resampler_.Drain(voice.Room(1024));
        voice.Commit(made);
    }
}

void Stream::MarkFailed(std::int64_t at) {
    if (fileFailed_) return;
    fileFailed_ = true;
    // PositionAt now stands still at this frame, and the check above keeps a later failure from
    // moving it.
    decodedEnd_ = std::max<std::int64_t>(0, at);
}

bool Stream::CheckFile(std::int64_t heard) {
    if (fileFailed_ || decoder_->CheckFile()) return false;
    MarkFailed(PositionAt(heard));
    return true;
}

bool Stream::TakeFailure() {
    if (!fileFailed_ || failureReported_) return false;
    failureReported_ = true;
    return true;
}

}  // namespace gyrola::device::sound
