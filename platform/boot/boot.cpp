// The boot: builds the families on the chosen host in order and takes them down in reverse
// order when the device's run is over. The one part of the device that knows every family.
#include <stdexcept>

#include "core/device.h"
#include "gdi/gdi_state.h"
#include "kernel/kernel_state.h"
#include "sound/sound_state.h"
#include "user/instance_windows.h"
#include "user/listbox.h"
#include "user/user_state.h"

namespace gyrola::device {

namespace {

void Boot(Device& d, const ScopedDevice::HostFactory& makeHost) {
    if (makeHost) {
        d.host = makeHost(d);
    } else {
        d.host = d.options.headless ? MakeHeadlessHost(d) : MakeDesktopHost(d);
    }
    if (!d.host) throw std::runtime_error("no display could be opened");
    d.kernel = std::make_unique<KernelState>(d);
    d.gdi = std::make_unique<GdiState>(d);
    d.user = std::make_unique<UserState>(d);
    RegisterListBoxClass();
    d.sound = std::make_unique<SoundState>(d);
    // Other players are answered only once every family is up.
    d.kernel->StartInstanceServer(InstanceWindows(d));
}

// Takes down whatever is up, in reverse order of the boot.
void ShutDown(Device& d) {
    // No other player is answered while the families go down.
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
        // A host that refuses to start (a bad script) leaves no half-booted device behind.
        if (!device_->kernel) SetCurrent(nullptr);
        throw;
    }
}

ScopedDevice::~ScopedDevice() {
    ShutDown(*device_);
    SetCurrent(nullptr);
}

}  // namespace gyrola::device
