/*
 * Passes sound through to an inner headless host while adding up the frames rendered, by wrapping
 * the pull callback given on opening.
 */
#include "counting_host.h"

#include "core/device.h"

namespace gyrola::soak {

CountingHost::CountingHost(device::Device& device)
    : clock_(device.clock),
      inner_(std::make_unique<device::HeadlessHost>(device.clock, device.screen, device::Script{},
                                                    device::WindowSystemInput())) {}

std::optional<device::AudioSpec> CountingHost::Open(const device::AudioSpec& wanted,
                                                    device::AudioPull pull) {
    // A reopened output counts from zero again, so that frames() and openedAt() describe the same
    // stretch of playback.
    frames_ = 0;
    openedAt_ = clock_.Now();
    const auto spec = inner_->Audio()->Open(
        wanted, [this, pull = std::move(pull)](std::int16_t* out, int frames) {
            pull(out, frames);
            frames_ += static_cast<std::uint64_t>(frames);
        });
    rate_ = spec ? spec->rate : 0;
    return spec;
}

}  // namespace gyrola::soak
