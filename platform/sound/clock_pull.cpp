// The library pulled by the device clock (the headless host): each advance of the clock asks
// for exactly the frames it counts, the thread mixes them with every change made up to then,
// and every end notice due within them goes out before the pull returns. The clock learns
// when the next notice is due, so that an idle device runs exactly to it.
#include <algorithm>

#include "core/device.h"
#include "sound/library.h"

namespace gyrola::device::sound {

namespace {

// The most frames mixed ahead for a clock-driven output in one go.
constexpr std::int64_t kMaxAheadFrames = 65536;

}  // namespace

void Library::PullOnDemand(std::int16_t* out, int frames) {
    Lock lock(mutex_);
    for (int done = 0; done < frames;) {
        const int ready = static_cast<int>(ahead_.size() - aheadTaken_) / 2;
        if (ready == 0) {
            done += RenderAhead(lock, out + 2 * done, frames - done);
            continue;
        }
        const int n = std::min(ready, frames - done);
        std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(aheadTaken_), 2 * n,
                    out + 2 * done);
        aheadTaken_ += 2 * static_cast<std::size_t>(n);
        done += n;
    }
}

int Library::RenderAhead(Lock& lock, std::int16_t* out, int room) {
    // The clock stands at the end of the advance being pulled, and nothing else can run on
    // the device until that advance is over: everything it still owes is mixed in one go,
    // which spares the thread a hand-over for every piece the output pulls. When that fits in
    // what the output asked for, it goes straight there.
    const auto owed =
        static_cast<std::int64_t>(FramesAt(device_.clock.Now(), mixRate_) - baseFrames_) - written_;
    const int frames = static_cast<int>(std::clamp<std::int64_t>(owed, room, kMaxAheadFrames));
    const bool direct = frames == room;
    ahead_.resize(direct ? 0 : 2 * static_cast<std::size_t>(frames));
    aheadTaken_ = 0;
    std::int16_t* target = direct ? out : ahead_.data();
    if (voices_.empty()) {
        std::fill_n(target, 2 * frames, std::int16_t{0});
        written_ += frames;
    } else {
        pullOut_ = target;
        pullFrames_ = frames;
        wake_.notify_all();
        pulled_.wait(lock, [&] { return pullOut_ == nullptr || quit_; });
    }
    return direct ? frames : 0;
}

void Library::RunOnDemand(Lock& lock) {
    wake_.wait(lock, [&] { return quit_ || pullOut_ != nullptr; });
    if (quit_) return;
    for (int done = 0; done < pullFrames_;) {
        const int n = std::min(kBlockFrames, pullFrames_ - done);
        MixBlock(std::span(pullOut_ + 2 * done, 2 * static_cast<std::size_t>(n)));
        done += n;
        // Every notice due within the pulled sound goes out before the pull returns.
        DeliverEnds(lock, written_);
        Reap();
    }
    pullOut_ = nullptr;
    pulled_.notify_all();
}

std::optional<std::uint64_t> Library::NextDeadline() {
    std::lock_guard lock(mutex_);
    std::optional<std::int64_t> due = NextNotice();
    // A stream whose end is not made yet ends where its length says.
    for (const auto& voice : voices_) {
        if (!voice->stream || voice->noticed || voice->end() || voice->failed()) continue;
        const std::int64_t at = streams_.at(voice->stream)->ExpectedEnd() - Frames(kEndLeadMs);
        if (!due || at < *due) due = at;
    }
    if (!due) return std::nullopt;
    // The device time by which the clock has counted the frame where the notice is due.
    const std::uint64_t frames =
        baseFrames_ + static_cast<std::uint64_t>(std::max<std::int64_t>(0, *due));
    const std::uint64_t time = (frames * 1000 + static_cast<std::uint64_t>(mixRate_) - 1) /
                               static_cast<std::uint64_t>(mixRate_);
    return std::max(time, device_.clock.Now() + 1);
}

}  // namespace gyrola::device::sound
