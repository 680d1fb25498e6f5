#include "kernel/kernel_state.h"

#include <cstdio>

#include "core/device.h"
#include "kernel/folders.h"

namespace gyrola::device {

namespace {

constexpr std::uint16_t kObjectTag = 0x4B48;

std::filesystem::path CanonicalFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    return ec ? std::filesystem::absolute(folder).lexically_normal() : canonical;
}

}  // namespace

KernelState::KernelState(Device& d)
    : device(d),
      storageRoot(
          CanonicalFolder(ChooseStorageFolder(d.options.storage, HostEnvironment::FromProcess()))),
      objects(kObjectTag),
      registry(ChooseConfigFolder(d.options.configDir, HostEnvironment::FromProcess())) {
    std::fprintf(stderr, "gyrola: storage: %s\n", storageRoot.c_str());
    instance.enabled = d.options.singleInstance;
    instance.dir = ChooseRuntimeFolder(d.options.runtimeDir, HostEnvironment::FromProcess());
}

void KernelState::StartInstanceServer() {
    if (instance.enabled && !instance.server) {
        instance.server = instance::InstanceServer::Start(device, instance.dir);
    }
}

void KernelState::StopInstanceServer() {
    instance.server.reset();
}

}  // namespace gyrola::device
