// State of the device's kernel family, owned by the Device record.
#pragma once

#include <filesystem>

#include "kernel/folders.h"
#include "kernel/handle_table.h"
#include "kernel/instance_state.h"
#include "kernel/kernel_objects.h"
#include "kernel/last_error.h"
#include "kernel/memory.h"
#include "kernel/registry_store.h"

namespace gyrola::device {

class Device;

struct KernelState {
    /// Chooses the storage and config folders from the device's options and the environment,
    /// and prints the storage folder once on stderr.
    explicit KernelState(Device& device);
    /// The same with the environment given instead of read from the process.
    KernelState(Device& device, const HostEnvironment& env);
    KernelState(const KernelState&) = delete;
    KernelState& operator=(const KernelState&) = delete;

    /// Starts answering other players of this user from the window system's `windows`, when
    /// the options ask for one instance and no other player answers yet. Called once every
    /// family of the device is up.
    void StartInstanceServer(instance::WindowHooks windows);
    /// Stops answering; called before any family goes down.
    void StopInstanceServer();

    Device& device;
    std::filesystem::path storageRoot;        // the host folder that is "\", absolute and canonical
    TaggedHandleTable<KernelObject> objects;  // open files and folder searches
    MemoryBlocks memory;                      // LocalAlloc and VirtualAlloc blocks
    Registry registry;                        // HKEY_CURRENT_USER in the config folder
    LastErrors lastErrors;
    // Where batteries and mains supplies are read; tests point it at a fake tree.
    std::filesystem::path powerSupplyDir = "/sys/class/power_supply";
    instance::InstanceState instance;  // the one-instance server and remote windows
};

}  // namespace gyrola::device
