// The library pulled by a sound card on its own real-time thread (the desktop): the card only
// copies from the ready buffer, which the library's thread keeps filled in large pieces. Each
// change is mixed again from the frame being heard and the first of it handed over at once,
// so that it is heard within a device buffer. A sound server is written to in the same large
// pieces, silence where nothing sounds, and a change written again over what it holds from the
// first frame it can still replace. The output stays open while a stream is open, and closes
// once nothing has been open for a while, so that an idle player wakes nothing.
#include <algorithm>
#include <limits>

#include "sound/library.h"

namespace gyrola::device::sound {

namespace {

// Sound mixed ahead for a card: the buffer is topped up to this and refilled when half of it is
// left, so the thread wakes about twice a second while a stream plays.
constexpr int kAheadMs = 1000;
// A server is written this far beyond what it renders ahead, and written again once it holds
// no more than the margin beyond that: the thread wakes once a second, and may wake late.
constexpr int kServerAheadMs = 1500;
constexpr int kServerMarginMs = 500;
// The output closes once no stream has been open for this long.
constexpr auto kCloseAfter = std::chrono::milliseconds(2000);
// An output that cannot be opened again is tried again after this.
constexpr auto kRetryOpen = std::chrono::milliseconds(1000);
// The shortest sleep: a notice the card has not reached yet is looked at again this soon.
constexpr std::int64_t kMinSleepMs = 10;
// What a change hands to the card at once, mixed on the caller's thread.
constexpr int kTopUpMs = 100;

}  // namespace

std::int64_t Library::FillTarget() const {
    // A server renders its device buffer ahead of the frame being heard: it is given more.
    if (push_) return deviceFrames_ + Frames(kServerAheadMs);
    // Half of it must hold the card's largest pull and a block more, however much that is.
    const std::int64_t pull = std::max(deviceFrames_, output_.largestPull()) + kBlockFrames;
    return std::min<std::int64_t>(output_.capacity(), std::max(Frames(kAheadMs), 2 * pull));
}

std::int64_t Library::RefillLevel() const {
    return push_ ? deviceFrames_ + Frames(kServerMarginMs) : FillTarget() / 2;
}

void Library::FillAhead(std::int64_t upTo) {
    // A server is given silence where nothing sounds, so that it never runs dry while the
    // output is open: what follows is written over what it holds, as any change.
    if (push_) {
        PushAhead(upTo);
        return;
    }
    // Mixed no further than any voice sounds: the card plays silence from an empty buffer.
    upTo = std::min(upTo, SoundUntil().value_or(std::numeric_limits<std::int64_t>::max()));
    std::int16_t block[2 * kBlockFrames];
    while (written_ < upTo) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(kBlockFrames, upTo - written_));
        MixBlock(std::span(block, 2 * n));
        output_.Write(std::span(block, 2 * n));
    }
}

void Library::PushAhead(std::int64_t upTo) {
    // One write for all of it: each is a message the server wakes for, and a change must come
    // whole (PushOutput::Write). It always reaches past what the server held, for the frame
    // being heard only moves on.
    const std::int64_t at = written_;
    if (upTo <= at) return;
    pushed_.resize(2 * static_cast<std::size_t>(upTo - at));
    for (std::int16_t* out = pushed_.data(); written_ < upTo;) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(kBlockFrames, upTo - written_));
        MixBlock(std::span(out, 2 * n));
        out += 2 * n;
    }
    push_->Write(at - pushBase_, pushed_);
    pushedEnd_ = std::max(pushedEnd_, upTo);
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
    if (push_ || SoundUntil().value_or(std::numeric_limits<std::int64_t>::max()) > written_) {
        frames = Buffered() - RefillLevel();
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
    pushedEnd_ = written_;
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
