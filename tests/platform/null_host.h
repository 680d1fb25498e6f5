// A host for tests and benchmarks of the drawing family, which need a device but no display.
#pragma once

#include <memory>

#include "core/host.h"

namespace gyrola::test {

// A host that shows nothing and delivers no input: the gdi needs a device, not a display.
class NullHost : public device::Host {
  public:
    bool WaitForInput(std::optional<std::uint64_t>) override { return false; }
    void PollInput() override {}
    void Wake() override {}
    void Present() override {}
};

/// A host factory for TestDevice that makes a NullHost.
inline std::unique_ptr<device::Host> MakeNullHost(device::Device&) {
    return std::make_unique<NullHost>();
}

}  // namespace gyrola::test
