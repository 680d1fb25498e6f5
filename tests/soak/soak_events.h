// The soak's random input: pen downs, moves and ups anywhere on the face, drags around the
// ring, holds on the corner buttons, key presses and waits, as a headless script whose step
// lines number the events from 1.
#pragma once

#include <cstdint>

#include "host/headless/script.h"
#include "win/windows.h"

namespace gyrola::soak {

/// `count` events from `seed`, aimed at the face's buttons and wheel; the same seed always
/// gives the same events.
device::Script GenerateEvents(std::uint32_t seed, int count);

}  // namespace gyrola::soak
