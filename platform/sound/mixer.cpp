#include "sound/mixer.h"

#include <algorithm>
#include <optional>

#include "sound/voice.h"

namespace gyrola::device::sound {

Mixer::Mixer() : kernels_(SelectKernels()) {}

void Mixer::Mix(std::span<Voice* const> voices, std::int64_t first, std::span<std::int16_t> out) {
    // Mixed in pieces within which no voice starts, ends or changes how its gain moves: each
    // piece is exact or dithered throughout, and silence stays silence.
    const auto count = static_cast<std::int64_t>(out.size() / 2);
    cuts_.assign({first, first + count});
    for (const Voice* voice : voices) voice->AddChanges(first, count, cuts_);
    std::sort(cuts_.begin(), cuts_.end());
    cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
    for (std::size_t i = 0; i + 1 < cuts_.size(); ++i) {
        const auto at = static_cast<std::size_t>(cuts_[i] - first);
        MixPiece(voices, cuts_[i],
                 out.subspan(2 * at, 2 * static_cast<std::size_t>(cuts_[i + 1] - cuts_[i])));
    }
}

void Mixer::MixPiece(std::span<Voice* const> voices, std::int64_t first,
                     std::span<std::int16_t> out) {
    const auto count = static_cast<std::int64_t>(out.size() / 2);
    sounding_.clear();
    for (const Voice* voice : voices) {
        if (voice->Sounding(first, count).count > 0 && !voice->MutedOver(first, count)) {
            sounding_.push_back(voice);
        }
    }
    if (sounding_.empty()) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    const Voice::Span whole = sounding_.front()->Sounding(first, count);
    const bool covers = whole.first == first && whole.count == count;
    if (sounding_.size() == 1 && covers) {
        // One voice at a steady gain is converted straight from its frames, the gain folded
        // into the conversion's scale.
        const Voice& voice = *sounding_.front();
        if (const std::optional<float> gain = voice.SteadyGain(first, count)) {
            if (voice.asDecoded() && *gain == 1.0f) {
                kernels_.toPcm(voice.Samples(first), out.data(), out.size());
            } else {
                kernels_.toPcmDithered(voice.Samples(first), *gain * 32768.0f,
                                       2 * static_cast<std::uint64_t>(first), out.data(),
                                       out.size());
            }
            return;
        }
    }
    if (mix_.size() < out.size()) mix_.resize(out.size());
    // A voice that covers the whole stretch writes it; the others add to it.
    if (!covers) std::fill_n(mix_.begin(), out.size(), 0.0f);
    bool replace = covers;
    for (const Voice* voice : sounding_) {
        const Voice::Span span = voice->Sounding(first, count);
        voice->MixInto(mix_.data(), first, span.first, span.count, replace);
        replace = false;
    }
    const bool exact = sounding_.size() == 1 && sounding_.front()->asDecoded() &&
                       sounding_.front()->UnityOver(first, count);
    if (exact) {
        kernels_.toPcm(mix_.data(), out.data(), out.size());
    } else {
        kernels_.toPcmDithered(mix_.data(), 32768.0f, 2 * static_cast<std::uint64_t>(first),
                               out.data(), out.size());
    }
}

}  // namespace gyrola::device::sound
