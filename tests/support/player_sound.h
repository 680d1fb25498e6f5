// The player's own arguments to the sound library, named once for the tests that make the
// same calls.
#pragma once

#include "win/sound.h"

namespace gyrola::test {

/// The mix rate the player passes to FSOUND_Init, which is also the handheld's output rate
/// that a test can ask the device for (--mix-rate).
constexpr int kPlayerMixRate = 22050;

/// The mode the player opens every stream with (0x2131): loop off, 16-bit signed mono, 2D.
constexpr unsigned int kPlayerStreamMode = FSOUND_LOOP_OFF | FSOUND_NORMAL | FSOUND_2D;

}  // namespace gyrola::test
