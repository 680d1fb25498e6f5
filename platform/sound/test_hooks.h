// Faults that tests of the player and of the library can cause on purpose.
#pragma once

#include "win/sound.h"

namespace gyrola::device::sound {

/// Makes the next `count` FSOUND_Init calls fail with library error `error`.
void FailNextInits(int count, int error);

/// Makes the file of `stream` unreadable from now on, as if its storage had gone.
/// False when the stream is not open.
bool FailStreamFile(FSOUND_STREAM* stream);

}  // namespace gyrola::device::sound
