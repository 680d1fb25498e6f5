#include "sound/resampler.h"

#include <soxr.h>

#include <cmath>

namespace gyrola::device::sound {

void Resampler::Deleter::operator()(soxr* resampler) const {
    soxr_delete(resampler);
}

Resampler::Resampler(int sourceRate, int targetRate) : source_(sourceRate), target_(targetRate) {
    if (source_ == target_) return;
    // High quality: 20-bit precision, linear phase, a pass band flat within 0.01 dB to 91% of
    // the lower rate's Nyquist frequency.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_error_t error = nullptr;
    soxr_.reset(soxr_create(source_, target_, 2, &error, &io, &quality, nullptr));
    // Only memory can run out here: both rates are within what the library checks.
    if (error) soxr_.reset();
}

std::size_t Resampler::Room(std::size_t frames) const {
    if (!soxr_) return frames;
    return frames * static_cast<std::size_t>(target_) / static_cast<std::size_t>(source_) + 64;
}

std::int64_t Resampler::OutputFrames(std::int64_t frames) const {
    if (!soxr_) return frames;
    return std::llround(static_cast<double>(frames) * target_ / source_);
}

std::size_t Resampler::Convert(std::span<const float> in, std::span<float> out) {
    std::size_t written = 0;
    std::size_t taken = 0;
    // The room given holds all the input makes; the filter keeps what it cannot give yet.
    while (taken < in.size() / 2 && written < out.size() / 2) {
        std::size_t used = 0;
        std::size_t made = 0;
        soxr_process(soxr_.get(), in.data() + 2 * taken, in.size() / 2 - taken, &used,
                     out.data() + 2 * written, out.size() / 2 - written, &made);
        taken += used;
        written += made;
        if (used == 0 && made == 0) break;
    }
    return written;
}

std::size_t Resampler::Drain(std::span<float> out) {
    if (!soxr_) return 0;
    std::size_t made = 0;
    soxr_process(soxr_.get(), nullptr, 0, nullptr, out.data(), out.size() / 2, &made);
    return made;
}

void Resampler::Reset() {
    if (soxr_) soxr_clear(soxr_.get());
}

}  // namespace gyrola::device::sound
