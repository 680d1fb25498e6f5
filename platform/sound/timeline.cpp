// The output timeline: what is heard, the voices made ahead of it, the mix, and the end
// notices that go out a lead before a stream's last frame is heard.
#include <algorithm>
#include <limits>

#include "sound/library.h"

namespace gyrola::device::sound {

Library::Change::Change(Library& library) : library_(library) {
    library_.rewound_ = false;
    library_.Reap();
}

Library::Change::~Change() {
    if (library_.rewound_ && library_.outputOpen_) library_.TopUp();
    library_.wake_.notify_all();
}

std::int64_t Library::Heard() const {
    if (onDemand_) return written_;
    // A closed server output heard everything it was given that counts: see CloseOutput.
    if (push_) return outputOpen_ ? pushBase_ + push_->Played() : written_;
    return output_.heard();
}

std::int64_t Library::Buffered() const {
    return push_ ? written_ - Heard() : output_.buffered();
}

std::int64_t Library::Frames(int ms) const {
    return static_cast<std::int64_t>(mixRate_) * ms / 1000;
}

float Library::ChannelGain(int channel) const {
    return static_cast<float>(channels_[static_cast<std::size_t>(channel)].volume) / 255.0f;
}

std::int64_t Library::Rewind() {
    // What the card has not taken yet is dropped, to be mixed again from the frame being
    // heard, where the change begins; the voices still hold what they made for it. A server
    // replaces from the first frame it has not handed to its card, within what it holds (the
    // mix and the silence written after it). A clock's output has taken everything mixed.
    if (onDemand_) return written_;
    if (push_) {
        if (outputOpen_) written_ = std::min(pushBase_ + push_->Replaceable(), pushedEnd_);
    } else {
        written_ = output_.Discard();
    }
    rewound_ = true;
    return written_;
}

void Library::Reap() {
    const std::int64_t heard = Heard();
    std::erase_if(voices_, [&](const std::unique_ptr<Voice>& voice) {
        voice->Forget(heard);
        const std::optional<std::int64_t> end = voice->end();
        // A stream heard to its end before its notice went out (the thread woke late) keeps
        // its voice until the notice has gone.
        if (!end || *end > heard || (voice->stream && !voice->noticed)) return false;
        // Heard to its end: the stream stands there, its channel free.
        if (voice->stream) {
            Stream& stream = *streams_.at(voice->stream);
            stream.stoppedAt = stream.limit();
            channels_[static_cast<std::size_t>(stream.channel)].stream = 0;
            stream.channel = -1;
            stream.voice = nullptr;
        }
        return true;
    });
}

std::optional<std::int64_t> Library::SpliceFrame() const {
    // The latest announced end still to be heard.
    std::optional<std::int64_t> at;
    for (const auto& voice : voices_) {
        if (voice->noticed && voice->end() && *voice->end() > Heard()) {
            at = std::max(at.value_or(0), *voice->end());
        }
    }
    return at;
}

std::vector<Voice*> Library::Voices() const {
    std::vector<Voice*> voices;
    voices.reserve(voices_.size());
    for (const auto& voice : voices_) voices.push_back(voice.get());
    return voices;
}

void Library::Make(std::int64_t upTo) {
    for (const auto& voice : voices_) {
        if (voice->stream) streams_.at(voice->stream)->Make(*voice, upTo);
    }
}

void Library::MixBlock(std::span<std::int16_t> out) {
    const auto frames = static_cast<std::int64_t>(out.size() / 2);
    // Made a lead ahead of the mix, so that an end is known in time for its notice.
    Make(written_ + frames + Frames(kEndLeadMs));
    mixer_.Mix(Voices(), written_, out);
    written_ += frames;
}

std::optional<std::int64_t> Library::NextNotice() const {
    std::optional<std::int64_t> due;
    for (const auto& voice : voices_) {
        if (!voice->stream || voice->noticed || !voice->end()) continue;
        const std::int64_t at = *voice->end() - Frames(kEndLeadMs);
        if (!due || at < *due) due = at;
    }
    return due;
}

void Library::DeliverEnds(Lock& lock, std::int64_t upTo) {
    while (true) {
        const auto due = std::find_if(voices_.begin(), voices_.end(), [&](const auto& voice) {
            return voice->stream && !voice->noticed && voice->end() &&
                   *voice->end() - Frames(kEndLeadMs) <= upTo;
        });
        if (due == voices_.end()) return;
        Voice& voice = **due;
        voice.noticed = true;
        const Stream& stream = *streams_.at(voice.stream);
        const FSOUND_STREAMCALLBACK callback = stream.endCallback;
        void* userData = stream.endUserData;
        const std::uint64_t id = stream.id;
        if (!callback) continue;
        // Without the lock: the callback may stop, close, open or play streams.
        lock.unlock();
        callback(ToHandle(id), nullptr, 0, userData);
        lock.lock();
    }
}

std::optional<std::int64_t> Library::SoundUntil() const {
    std::int64_t until = written_;
    for (const auto& voice : voices_) {
        const std::optional<std::int64_t> last = voice->lastSound();
        if (!last) return std::nullopt;
        until = std::max(until, *last);
    }
    return until;
}

}  // namespace gyrola::device::sound
