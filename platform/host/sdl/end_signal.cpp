#include "host/sdl/end_signal.h"

#include <signal.h>

namespace gyrola::device {

namespace {

void OnHangUp(int) {
    raise(SIGTERM);  // async-signal-safe; SDL's own handler takes it from there
}

}  // namespace

void TakeHangUpAsEnd() {
    struct sigaction was {};
    if (sigaction(SIGHUP, nullptr, &was) != 0 || was.sa_handler != SIG_DFL) return;
    struct sigaction hangUp {};
    hangUp.sa_handler = OnHangUp;
    sigemptyset(&hangUp.sa_mask);
    sigaction(SIGHUP, &hangUp, nullptr);
}

}  // namespace gyrola::device
