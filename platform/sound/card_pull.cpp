// The library pulled by a sound card on its own real-time thread (the desktop): the card only
// copies from the ready buffer, which the library's thread keeps filled in large pieces. Each
// change is mixed again from the frame being heard and the first of it handed over at once,
// so that it is heard within a device buffer. A sound server is written to in the same large
// pieces, and a change written again over what it has not handed to its card yet. The output stays
// open while a stream is open, and closes once nothing has been open for a while, so that an idle
// player wakes nothing.
#include <algorithm>
#include <limits>

#include "sound/library.h"

namespace gyrola::device::sound {

namespace {

// Sound mixed ahead: the buffer is topped up to this and refilled when half of it is left, so
// the thread wakes about twice a second while a stream plays.
constexpr int kAheadMs = 1000;
// The output closes once no stream has been open for this long.
constexpr auto kCloseAfter = std::chrono::milliseconds(2000);
// An output that cannot be opened again is tried again after this.
constexpr auto kRetryOpen = std::chrono::milliseconds(1000);
// The shortest sleep: a notice the card has not reached yet is looked at again this soon.
constexpr std::int64_t kMinSleepMs = 10;
// What a change hands to the card at once, mixed on the caller's thread.
constexpr int kTopUpMs = 100;

}  // namespace

int Library::FillTarget() const {
    if (push_) return mixRate_ * kAheadMs / 1000;
    // Half of it must hold the card's largest pull and a block more, however much that is.
    const int pull = std::max(deviceFrames_, output_.largestPull()) + kBlockFrames;
    return std::min(output_.capacity(), std::max(mixRate_ * kAheadMs / 1000, 2 * pull));
}

void Library::FillAhead(std::int64_t upTo) {
    // Mixed no further than any voice sounds: the card plays silence from an empty buffer. A
    // server is given silence while nothing sounds, so that it never runs dry while a stream is
    // open: what follows is written over what it holds, as any change.
    const std::int64_t until =
        push_ && voices_.empty() ? std::numeric_limits<std::int64_t>::max()
                                 : SoundUntil().value_or(std::numeric_limits<std::int64_t>::max());
    upTo = std::min(upTo, until);
    if (push_) {
        PushAhead(upTo, until);
        return;
    }
    std::int16_t block[2 * kBlockFrames];
    while (written_ < upTo) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(kBlockFrames, upTo - written_));
        MixBlock(std::span(block, 2 * n));
        output_.Write(std::span(block, 2 * n));
    }
}

void Library::PushAhead(std::int64_t upTo, std::int64_t until) {
    // One write for all of it: each is a message the server wakes for, and a change must come
    // whole (PushOutput::Write). Where the mix now ends before what the server holds, what it
    // held there is silenced in the same write.
    const std::int64_t at = written_;
    const std::int64_t mixed = std::max(upTo, at);
    const bool silence = mixed >= until && silentFrom_ > mixed && pushedEnd_ > mixed;
    const std::int64_t end = silence ? pushedEnd_ : mixed;
    if (end <= at) return;
    pushed_.resize(2 * static_cast<std::size_t>(end - at));
    std::int16_t* out = pushed_.data();
    while (written_ < mixed) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(kBlockFrames, mixed - written_));
        MixBlock(std::span(out, 2 * n));
        out += 2 * n;
    }
    std::fill(out, pushed_.data() + pushed_.size(), std::int16_t{0});
    push_->Write(at - pushBase_, pushed_);
    silentFrom_ = silence ? mixed : std::max(silentFrom_, end);
    pushedEnd_ = std::max(pushedEnd_, end);
    // The silence is on the timeline: what comes next follows it, or is written over it.
    written_ = end;
}

void Library::TopUp() {
    // A change is handed to the card at once, enough of it that the thread has time to wake
    // for the rest even on a busy machine; to a server all of it, in one write.
    if (push_) {
        FillAhead(Heard() + FillTarget());
        return;
    }
    FillAhead(Heard() + std::max<std::int64_t>(4 * deviceFrames_, Frames(kTopUpMs)));
}

std::chrono::milliseconds Library::UntilNeeded() const {
    // The card takes frames at the mix rate: the buffer is down to half when what it holds
    // above that has been taken, a notice is due when the frames before it have.
    std::int64_t frames = std::numeric_limits<std::int64_t>::max();
    const std::int64_t heard = Heard();
    if (SoundUntil().value_or(std::numeric_limits<std::int64_t>::max()) > written_ ||
        (push_ && voices_.empty())) {
        frames = Buffered() - FillTarget() / 2;
    }
    if (const auto due = NextNotice()) frames = std::min(frames, *due - heard);
    // A voice heard to its end is let go, and the output closed once none is left.
    for (const auto& voice : voices_) {
        if (voice->end()) frames = std::min(frames, *voice->end() - heard);
    }
    if (frames == std::numeric_limits<std::int64_t>::max()) return std::chrono::hours(24);
    const std::int64_t ms = frames * 1000 / mixRate_ + 1;
    return std::chrono::milliseconds(std::max(kMinSleepMs, ms));
}

bool Library::OpenOutput(Lock& lock) {
    // Without the lock: opening may take a while, and the player's calls go on meanwhile. It
    // asks for the rate it had: every stream mixes at it.
    lock.unlock();
    const bool opened = audio_->Open(AudioSpec{mixRate_, 2, deviceFrames_}, pull_).has_value();
    lock.lock();
    outputOpen_ = opened;
    pushBase_ = written_;
    pushedEnd_ = silentFrom_ = written_;
    return opened;
}

bool Library::EnsureOpen(Lock& lock) {
    if (outputOpen_ || OpenOutput(lock)) return true;
    wake_.wait_for(lock, kRetryOpen, [&] { return quit_; });
    return false;
}

void Library::CloseOutput(Lock& lock) {
    // Frames the output has not taken stay in the buffer: the next change drops them (Rewind)
    // and the timeline goes on from the last frame taken. A server drops what it has not
    // played, and the timeline goes on from the last frame heard.
    if (push_) written_ = Heard();
    outputOpen_ = false;
    lock.unlock();
    audio_->Close();
    lock.lock();
}

void Library::Linger(Lock& lock) {
    const auto busy = [&] { return quit_ || !streams_.empty() || !voices_.empty(); };
    if (!outputOpen_) {
        wake_.wait(lock, busy);
    } else if (!wake_.wait_for(lock, kCloseAfter, busy)) {
        CloseOutput(lock);
    }
}

void Library::RunBuffered(Lock& lock) {
    DeliverEnds(lock, Heard());
    Reap();
    if (streams_.empty() && voices_.empty()) {
        Linger(lock);
        return;
    }
    // A card is opened once sound is ready, so that its first pull takes music rather than
    // silence; a server is written to, so it is opened first.
    if (push_ && !EnsureOpen(lock)) return;
    FillAhead(Heard() + FillTarget());
    if (!EnsureOpen(lock)) return;
    wake_.wait_for(lock, UntilNeeded());
}

}  // namespace gyrola::device::sound
