// Sleep and GetTickCount on the device clock.
#include "core/device.h"
#include "win/kernel.h"

// The frame drawn so far is shown first: a player that sleeps after drawing is seen to.
void Sleep(DWORD ms) {
    gyrola::device::Device& device = gyrola::device::Current();
    device.host->Present();
    device.clock.Sleep(ms);
}

DWORD GetTickCount() {
    return static_cast<DWORD>(gyrola::device::Current().clock.Now());
}
