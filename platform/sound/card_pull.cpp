// The library pulled by a sound card on its own real-time thread (the desktop): the card only
// copies from the ready buffer, which the library's thread keeps filled in large pieces. Each
// change is mixed again from the frame being heard and the first of it handed over at once,
// so that it is heard within a device buffer. The output stays open while a stream is open,
// and closes once nothing has been open for a while, so that an idle player wakes nothing.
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
    // Half of it must hold the card's largest pull and a block more, however much that is.
    const int pull = std::max(deviceFrames_, output_.largestPull()) + kBlockFrames;
    return std::min(output_.capacity(), std::max(mixRate_ * kAheadMs / 1000, 2 * pull));
}

void Library::FillAhead(std::int64_t upTo) {
    std::int16_t block[2 * kBlockFrames];
    // Mixed no further than any voice sounds: the card plays silence from an empty buffer.
    const std::int64_t until = SoundUntil().value_or(std::numeric_limits<std::int64_t>::max());
    upTo = std::min(upTo, until);
    while (written_ < upTo) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(kBlockFrames, upTo - written_));
        MixBlock(std::span(block, 2 * n));
        output_.Write(std::span(block, 2 * n));
    }
}

void Library::TopUp() {
    // A change is handed to the card at once, enough of it that the thread has time to wake
    // for the rest even on a busy machine.
    FillAhead(output_.heard() + std::max<std::int64_t>(4 * deviceFrames_, Frames(kTopUpMs)));
}

std::chrono::milliseconds Library::UntilNeeded() const {
    // The card takes frames at the mix rate: the buffer is down to half when what it holds
    // above that has been taken, a notice is due when the frames before it have.
    std::int64_t frames = std::numeric_limits<std::int64_t>::max();
    const std::int64_t heard = output_.heard();
    if (SoundUntil().value_or(std::numeric_limits<std::int64_t>::max()) > written_) {
        frames = output_.buffered() - FillTarget() / 2;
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
    return opened;
}

void Library::CloseOutput(Lock& lock) {
    // Frames the output has not taken stay in the buffer: the next change drops them (Rewind)
    // and the timeline goes on from the last frame taken.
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
    DeliverEnds(lock, output_.heard());
    Reap();
    if (streams_.empty() && voices_.empty()) {
        Linger(lock);
        return;
    }
    FillAhead(output_.heard() + FillTarget());
    // Opened once sound is ready, so that its first pull takes music rather than silence.
    if (!outputOpen_ && !OpenOutput(lock)) {
        wake_.wait_for(lock, kRetryOpen, [&] { return quit_; });
        return;
    }
    wake_.wait_for(lock, UntilNeeded());
}

}  // namespace gyrola::device::sound
