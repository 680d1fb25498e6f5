#include "counting_host.h"

#include "core/device.h"

namespace gyrola::soak {

CountingHost::CountingHost(device::Device& device)
    : clock_(device.clock),
      inner_(std::make_unique<device::HeadlessHost>(device.clock, device.screen, device::Script{},
                                                    device::WindowSystemInput())) {}

bool CountingHost::Open(const device::AudioSpec& spec, device::AudioPull pull) {
    frames_ = 0;
    rate_ = spec.rate;
    openedAt_ = clock_.Now();
    return inner_->Audio()->Open(spec,
                                 [this, pull = std::move(pull)](std::int16_t* out, int frames) {
                                     pull(out, frames);
                                     frames_ += static_cast<std::uint64_t>(frames);
                                 });
}

}  // namespace gyrola::soak
