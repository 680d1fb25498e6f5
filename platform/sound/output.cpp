/*
 * Passes stereo frames from a writer to a puller through a ring. Two running counts, not wrapped
 * at the capacity, give each side's slot by modulo and, by their difference, what is ready. One
 * mutex covers counts and samples, so a discard cannot land inside a copy.
 */
#include "sound/output.h"

#include <algorithm>
#include <cstring>

namespace gyrola::device::sound {

Output::Output(int capacity)
    : ring_(std::make_unique_for_overwrite<std::int16_t[]>(static_cast<std::size_t>(capacity) * 2)),
      capacity_(capacity) {}

void Output::Pull(std::int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    // Noted before the clamp below, so a pull that runs short still counts in full.
    largestPull_ = std::max(largestPull_, frames);
    const int take = static_cast<int>(std::min<std::int64_t>(frames, write_ - read_));
    for (int done = 0; done < take;) {
        const int at = static_cast<int>(read_ % capacity_);
        // Stops at the ring's end: with capacity 262144 and read_ at 262000, 512 frames copy as
        // 144, then 368 from slot 0.
        const int n = std::min(take - done, capacity_ - at);
        std::memcpy(out + 2 * done, &ring_[2 * static_cast<std::size_t>(at)],
                    static_cast<std::size_t>(n) * 2 * sizeof(std::int16_t));
        done += n;
        read_ += n;
    }
    std::fill(out + 2 * take, out + 2 * frames, std::int16_t{0});
}

std::int64_t Output::heard() const {
    std::lock_guard lock(mutex_);
    return read_;
}

int Output::largestPull() const {
    std::lock_guard lock(mutex_);
    return largestPull_;
}

int Output::buffered() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(write_ - read_);
}

void Output::Write(std::span<const std::int16_t> samples) {
    std::lock_guard lock(mutex_);
    const int frames = static_cast<int>(samples.size() / 2);
    for (int done = 0; done < frames;) {
        const int at = static_cast<int>(write_ % capacity_);
        const int n = std::min(frames - done, capacity_ - at);
        // Nothing here checks for room: writing past it would overwrite frames not yet pulled.
        std::memcpy(&ring_[2 * static_cast<std::size_t>(at)], samples.data() + 2 * done,
                    static_cast<std::size_t>(n) * 2 * sizeof(std::int16_t));
        done += n;
        write_ += n;
    }
}

std::int64_t Output::Discard() {
    std::lock_guard lock(mutex_);
    // Pulling write_ back lets the next Write reuse the dropped frames' numbers and slots.
    write_ = read_;
    return read_;
}

}  // namespace gyrola::device::sound
