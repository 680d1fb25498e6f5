// The desktop session's hang-up, taken as its end.
#pragma once

namespace gyrola::device {

/// SIGHUP (the terminal or the session went away) ends the program as SIGTERM does: SDL turns
/// both SIGTERM and SIGINT into its quit event, and the hang-up becomes a SIGTERM. Left alone
/// when something else already handles SIGHUP or ignores it (nohup).
void TakeHangUpAsEnd();

}  // namespace gyrola::device
