// GetSystemMetrics: the screen's size and how the device started.
#include "core/device.h"
#include "win/user.h"

int GetSystemMetrics(int index) {
    const gyrola::device::Device& device = gyrola::device::Current();
    switch (index) {
        case SM_CXSCREEN:
            return device.screen.width;
        case SM_CYSCREEN:
            return device.screen.height;
        case SM_CLEANBOOT:
            return device.options.resume ? 0 : 1;
        default:
            return 0;
    }
}
