// The library's thread for an output that pulls on its own real-time thread: it keeps the
// ready buffer filled in large pieces, delivers each end once the output has taken it, and
// opens the output only while there is sound for it.
#include <algorithm>
#include <limits>

#include "sound/library.h"

namespace gyrola::device::sound {

namespace {

// Sound mixed ahead: the buffer is topped up to this and refilled when half of it is left, so
// the thread wakes about twice a second while a stream plays.
constexpr int kAheadMs = 1000;
// The output closes once nothing has played for this long: a pause, a track change or a
// seek keeps it open, an idle player holds no sound device and wakes nothing.
constexpr auto kCloseAfter = std::chrono::milliseconds(2000);
// An output that cannot be opened again is tried again after this.
constexpr auto kRetryOpen = std::chrono::milliseconds(1000);
// The shortest sleep: an end that the output has not taken yet is looked at again this soon.
constexpr std::int64_t kMinSleepMs = 10;

}  // namespace

int Library::FillTarget() const {
    // Half of it must hold the output's largest pull and a block more, however much that is.
    const int pull = std::max(bufferFrames_, output_.largestPull()) + kBlockFrames;
    return std::min(output_.capacity(), std::max(mixRate_ * kAheadMs / 1000, 2 * pull));
}

void Library::FillAhead() {
    std::int16_t block[2 * kBlockFrames];
    const int target = FillTarget();
    while (!Voices().empty()) {
        const int room = std::min(kBlockFrames, target - output_.buffered());
        if (room <= 0) break;
        const std::size_t n = MixBlock(std::span(block, 2 * static_cast<std::size_t>(room)));
        output_.Write(std::span(block, 2 * n));
    }
}

std::chrono::milliseconds Library::UntilNeeded() const {
    // The output takes frames at the mix rate: the buffer is down to half when what it holds
    // above that has been taken, an end is heard when the frames before it have.
    std::int64_t frames = std::numeric_limits<std::int64_t>::max();
    if (!Voices().empty()) frames = output_.buffered() - FillTarget() / 2;
    const std::int64_t heard = output_.heard();
    for (const EndDue& end : ends_) frames = std::min(frames, end.frame - heard);
    const std::int64_t ms = frames * 1000 / mixRate_ + 1;
    return std::chrono::milliseconds(std::max(kMinSleepMs, ms));
}

bool Library::OpenOutput(Lock& lock) {
    // Without the lock: opening may take a while, and the player's calls go on meanwhile.
    lock.unlock();
    const bool opened = audio_->Open(AudioSpec{mixRate_, 2, bufferFrames_}, pull_);
    lock.lock();
    outputOpen_ = opened;
    return opened;
}

void Library::CloseOutput(Lock& lock) {
    // Frames the output has not taken stay in the buffer: the next start drops them (Rewind)
    // and the timeline goes on from the last frame taken.
    outputOpen_ = false;
    lock.unlock();
    audio_->Close();
    lock.lock();
}

void Library::Linger(Lock& lock) {
    const auto playing = [&] { return quit_ || !Voices().empty(); };
    if (!outputOpen_) {
        wake_.wait(lock, playing);
    } else if (!wake_.wait_for(lock, kCloseAfter, playing)) {
        CloseOutput(lock);
    }
}

void Library::RunBuffered(Lock& lock) {
    DeliverEnds(lock, output_.heard());
    if (Voices().empty() && ends_.empty()) {
        Linger(lock);
        return;
    }
    FillAhead();
    // Opened once sound is ready, so that its first pull takes music rather than silence.
    if (!outputOpen_ && !OpenOutput(lock)) {
        wake_.wait_for(lock, kRetryOpen, [&] { return quit_; });
        return;
    }
    wake_.wait_for(lock, UntilNeeded());
}

}  // namespace gyrola::device::sound
