// libSDL2 is opened when the desktop host starts, not when the program loads: the headless
// player (scripts, tests, benchmarks) never maps SDL and the libraries it pulls in, which
// would otherwise be half of its start-up.
#pragma once

#include <string>

namespace gyrola::device {

/// Opens libSDL2 and finds each SDL call the host makes; once done, later calls return true at
/// once. On failure, false with the reason, and no SDL call may be made.
bool LoadSdl(std::string* why);

}  // namespace gyrola::device
