/*
 * Builds the start-up record for process start and resets; a reset overwrites handles and
 * queueOrder without releasing them.
 */
#include "shell/app_state.h"

#include <cstring>

namespace {
AppState InitialAppState() {
    AppState state;
    std::memset(&state, 0, sizeof state);
    state.skinColor = 0xDEE7C6;
    StringCchCopyW(state.titleText, TEXT_CAPACITY, u"Gyrola");
    return state;
}
}  // namespace

AppState g_app = InitialAppState();

void ResetAppState() {
    g_app = InitialAppState();
}
