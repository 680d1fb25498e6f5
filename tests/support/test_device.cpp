/*
 * Sets the defaults before calling adjust, so that a test can override them, and constructs the
 * device last, from the final options; an empty adjust is skipped.
 */
#include "support/test_device.h"

namespace gyrola::test {

TestDevice::TestDevice(const std::function<void(device::Options&)>& adjust,
                       device::ScopedDevice::HostFactory makeHost) {
    device::Options options;
    options.headless = true;
    options.storage = storage_.path();
    options.configDir = config_.path();
    options.runtimeDir = runtime_.path();
    options.singleInstance = false;
    if (adjust) adjust(options);
    scoped_.emplace(std::move(options), std::move(makeHost));
}

}  // namespace gyrola::test
