#include "host/headless/headless_audio.h"

#include <algorithm>

namespace gyrola::device {

namespace {

// The most frames pulled at once: an advance of the clock is pulled in one piece (the tick's
// second, as a rule), which the library then mixes straight into it.
constexpr int kChunkFrames = 65536;

// The rate of a headless run that asks for none: that of most music, so that it plays as
// decoded.
constexpr int kDefaultRate = 44100;

}  // namespace

HeadlessAudio::HeadlessAudio(Clock& clock, std::filesystem::path wavFile,
                             std::function<void(const std::string&)> report)
    : clock_(clock), report_(std::move(report)), wavFile_(std::move(wavFile)) {
    if (!wavFile_.empty()) {
        wav_.emplace(wavFile_, kDefaultRate, spec_.channels);
        if (!wav_->ok()) report_(wav_->error());
    }
}

std::optional<AudioSpec> HeadlessAudio::Open(const AudioSpec& wanted, AudioPull pull) {
    Close();
    AudioSpec spec = wanted;
    if (spec.rate == 0) spec.rate = kDefaultRate;
    if (wav_ && (spec.rate != wav_->rate() || spec.channels != wav_->channels())) {
        if (wav_->dataBytes() == 0 && wav_->ok()) {
            // Nothing is written yet, so the file can still take this format.
            wav_.emplace(wavFile_, spec.rate, spec.channels);
            if (!wav_->ok()) report_(wav_->error());
        } else if (wav_->ok()) {
            report_("cannot write " + wavFile_.string() +
                    ": the sound format changed during the run");
            wav_.reset();
        }
    }
    spec_ = spec;
    buffer_.reset();
    pull_ = std::move(pull);
    listener_ = clock_.AddAdvanceListener(
        [this](std::uint64_t from, std::uint64_t to) { Render(from, to); });
    return spec;
}

void HeadlessAudio::Close() {
    if (!listener_) return;
    clock_.RemoveAdvanceListener(listener_);
    listener_ = 0;
    pull_ = nullptr;
}

void HeadlessAudio::Finish() {
    Close();
    if (wav_ && wav_->ok() && !wav_->Commit()) report_(wav_->error());
    wav_.reset();
}

void HeadlessAudio::Render(std::uint64_t from, std::uint64_t to) {
    std::uint64_t frames = FramesAt(to, spec_.rate) - FramesAt(from, spec_.rate);
    // Not zeroed: the pull writes every frame it is asked for, and pages untouched by a short
    // advance are never mapped.
    const size_t chunkSamples = static_cast<size_t>(kChunkFrames) * spec_.channels;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::int16_t[]>(chunkSamples);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<std::uint64_t>(frames, kChunkFrames));
        pull_(buffer_.get(), n);
        if (wav_ && wav_->ok() &&
            !wav_->Append(std::span(buffer_.get(), static_cast<size_t>(n) * spec_.channels))) {
            report_(wav_->error());
        }
        frames -= static_cast<std::uint64_t>(n);
    }
}

}  // namespace gyrola::device
