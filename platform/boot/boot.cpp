// The boot: builds the families on the chosen host in order and takes them down in reverse
// order, both when the device's run is over and when one of them fails to start. The one part
// of the device that knows every family.
#include <optional>
#include <stdexcept>

#include "boot/test_hooks.h"
#include "core/device.h"
#include "gdi/gdi_state.h"
#include "host/input/wheel_reader.h"
#include "host/mpris/media_service.h"
#include "kernel/kernel_state.h"
#include "sound/sound_state.h"
#include "user/instance_windows.h"
#include "user/listbox.h"
#include "user/user_state.h"

namespace gyrola::device {

namespace {

std::optional<BootStage> g_failAt;  // the fault a test asked for, once

void Reach(BootStage stage) {
    if (g_failAt != stage) return;
    g_failAt.reset();
    throw std::runtime_error("a boot step failed on purpose");
}

void Boot(Device& d, const ScopedDevice::HostFactory& makeHost) {
    if (makeHost) {
        d.host = makeHost(d);
    } else {
        d.host = d.options.headless ? MakeHeadlessHost(d) : MakeDesktopHost(d);
    }
    if (!d.host) throw std::runtime_error("no display could be opened");
    Reach(BootStage::Kernel);
    d.kernel = std::make_unique<KernelState>(d);
    Reach(BootStage::Gdi);
    d.gdi = std::make_unique<GdiState>(d);
    Reach(BootStage::User);
    d.user = std::make_unique<UserState>(d);
    Reach(BootStage::ListBoxClass);
    RegisterListBoxClass();
    Reach(BootStage::Sound);
    d.sound = std::make_unique<SoundState>(d);
    // Other players are answered only once every family is up.
    Reach(BootStage::InstanceServer);
    d.kernel->StartInstanceServer(InstanceWindows(d));
    // The desktop's media controls reach the player once everything is up.
    d.media = MakeMediaService(d);
    d.wheel = MakeWheelReader(d);
}

// Takes down whatever is up, in reverse order of the boot.
void ShutDown(Device& d) {
    // Neither the desktop's media controls nor other players are answered while the
    // families go down, nor the wheel devices read.
    d.wheel.reset();
    d.media.reset();
    if (d.kernel) d.kernel->StopInstanceServer();
    // The sound thread stops first, windows go before their drawing objects.
    if (d.sound) d.sound->Shutdown();
    d.sound.reset();
    if (d.user && OnGuiThread(*d.user)) DestroyRemainingWindows(*d.user);
    d.user.reset();
    d.gdi.reset();
    d.kernel.reset();
    d.host.reset();
}

}  // namespace

void FailNextBootAt(BootStage stage) {
    g_failAt = stage;
}

Device::Device(Options opts)
    : options(std::move(opts)),
      screen(options.width, options.height),
      clock(options.headless ? Clock::Mode::Virtual : Clock::Mode::Real) {}

Device::~Device() = default;

ScopedDevice::ScopedDevice(Options options, HostFactory makeHost)
    : device_(std::make_unique<Device>(std::move(options))) {
    if (HasCurrent()) throw std::logic_error("a device is already booted");
    SetCurrent(device_.get());
    try {
        Boot(*device_, makeHost);
    } catch (...) {
        // Nothing half booted stays behind, so that a later boot starts afresh.
        ShutDown(*device_);
        SetCurrent(nullptr);
        throw;
    }
}

ScopedDevice::~ScopedDevice() {
    ShutDown(*device_);
    SetCurrent(nullptr);
}

}  // namespace gyrola::device
