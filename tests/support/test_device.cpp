#include "support/test_device.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace gyrola::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gyrola-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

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
