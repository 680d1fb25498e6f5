/*
 * Assembles the kernel family's state from the device's options and the host environment, then
 * switches the one-instance server on and off. The folders are settled in the constructor; the
 * server runs only between the start and stop calls.
 */
#include "kernel/kernel_state.h"

#include <cstdio>

#include "core/device.h"

namespace gyrola::device {

namespace {

constexpr std::uint8_t kObjectTag = 0x4B;

// Always yields a usable path: if making it absolute fails, the folder is taken as given, and if
// links cannot be resolved, `.` and `..` are removed from the text alone.
std::filesystem::path CanonicalFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec) absolute = folder;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}

}  // namespace

KernelState::KernelState(Device& d) : KernelState(d, HostEnvironment::FromProcess()) {}

KernelState::KernelState(Device& d, const HostEnvironment& env)
    : device(d),
      storageRoot(CanonicalFolder(ChooseStorageFolder(d.options.storage, env))),
      objects(kObjectTag),
      registry(ChooseConfigFolder(d.options.configDir, env)) {
    instance.enabled = d.options.singleInstance;
    std::string problem;
    instance.dir = ChooseRuntimeFolder(d.options.runtimeDir, env, &problem);
    if (!problem.empty()) std::fprintf(stderr, "gyrola: instance: %s\n", problem.c_str());
}

void KernelState::StartInstanceServer(instance::WindowHooks windows) {
    // A second call while a server is held does nothing.
    if (instance.enabled && !instance.server) {
        instance.server = instance::InstanceServer::Start(std::move(windows), instance.dir);
    }
}

void KernelState::StopInstanceServer() {
    instance.server.reset();
}

}  // namespace gyrola::device
