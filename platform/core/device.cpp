#include "core/device.h"

#include <cassert>
#include <stdexcept>

#include "gdi/gdi_state.h"
#include "kernel/kernel_state.h"
#include "sound/sound_state.h"
#include "user/listbox.h"
#include "user/user_state.h"

namespace gyrola::device {

namespace {
Device* g_current = nullptr;
}

Device::Device(Options opts)
    : options(std::move(opts)),
      screen(options.width, options.height),
      clock(options.headless ? Clock::Mode::Virtual : Clock::Mode::Real) {}

Device::~Device() = default;

Device& Current() {
    assert(g_current && "no device booted");
    return *g_current;
}

bool HasCurrent() {
    return g_current != nullptr;
}

ScopedDevice::ScopedDevice(Options options, HostFactory makeHost)
    : device_(std::make_unique<Device>(std::move(options))) {
    if (g_current) throw std::logic_error("a device is already booted");
    Device& d = *device_;
    g_current = &d;
    try {
        if (makeHost) {
            d.host = makeHost(d);
        } else {
            d.host = d.options.headless ? MakeHeadlessHost(d) : MakeDesktopHost(d);
        }
    } catch (...) {
        // A host that refuses to start (a bad script) leaves no half-booted device behind.
        g_current = nullptr;
        throw;
    }
    if (!d.host) {
        g_current = nullptr;
        throw std::runtime_error("no display could be opened");
    }
    d.kernel = std::make_unique<KernelState>(d);
    d.gdi = std::make_unique<GdiState>(d);
    d.user = std::make_unique<UserState>(d);
    RegisterListBoxClass();
    d.sound = std::make_unique<SoundState>(d);
    // Other players are answered only once every family is up.
    d.kernel->StartInstanceServer();
}

ScopedDevice::~ScopedDevice() {
    Device& d = *device_;
    // No other player is answered while the families go down.
    d.kernel->StopInstanceServer();
    // Reverse order: the sound thread stops first, windows go before their drawing objects.
    if (d.sound) d.sound->Shutdown();
    d.sound.reset();
    if (d.user && OnGuiThread(*d.user)) DestroyRemainingWindows(*d.user);
    d.user.reset();
    d.gdi.reset();
    d.kernel.reset();
    d.host.reset();
    g_current = nullptr;
}

}  // namespace gyrola::device
