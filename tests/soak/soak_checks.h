// What the soak checks: the player's state record after every dispatched message, and that
// a player that quit left nothing of its own behind on the device.
#pragma once

#include <cstddef>
#include <string>

namespace gyrola::soak {

/// The first broken invariant of the state record, described; empty when all hold.
std::string CheckInvariants();

/// What the device holds before the player starts.
struct DeviceCounts {
    std::size_t gdiObjects;
    std::size_t kernelObjects;
};
DeviceCounts CountDeviceObjects();

/// What a player that quit left behind compared with `before`; empty when nothing.
/// The main window class's icon lives as long as the class, so one more GDI object is right.
std::string CheckReleased(const DeviceCounts& before);

}  // namespace gyrola::soak
