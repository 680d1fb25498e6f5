// The random-input soak of the whole player on the headless device.
#pragma once

#include <cstdint>

namespace gyrola::soak {

/// Drives the player with `events` random events from `seed` over a storage tree of tracks and
/// damaged files, checking the state record after every dispatched message. The player is
/// started again whenever the events make it quit; at the end it quits through "Quit" and
/// must have released all it made. Prints figures, or the seed and event of the first
/// violation. Returns the process exit status: 0 when nothing was violated.
int RunSoak(int events, std::uint32_t seed);

}  // namespace gyrola::soak
