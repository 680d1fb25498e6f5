// Timers: SetTimer and KillTimer.
#include "user/user_state.h"
#include "win/kernel.h"

/// Starts or restarts a timer; returns its id (non-zero), 0 for an unknown window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    using namespace gyrola::device;
    UserState& user = User();
    if (hwnd && !user.windows.Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const UINT_PTR set = user.timers.Set(hwnd, id, elapseMs, proc, user.device.clock.Now());
    // A window timer answers with its id; id 0 is a valid id, and success must read non-zero.
    return set ? set : 1;
}

/// Stops a timer; FALSE when there is no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    using namespace gyrola::device;
    if (!User().timers.Kill(hwnd, id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
