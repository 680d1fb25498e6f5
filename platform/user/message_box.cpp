// Message boxes, beeps and the handheld shell's full-screen request.
#include <string_view>

#include "user/message_box_window.h"
#include "user/user_state.h"
#include "win/kernel.h"
#include "win/shell.h"

/// Shows a message box: said to the host (a line on stderr), and where a person answers it,
/// shown modally on the device's screen until it is closed. Returns IDOK, 0 on failure.
// Device: every box is task-modal (the program's top-level windows take no input while it is
// up), with or without an owner; the owner is not looked at.
int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    using namespace gyrola::device;
    const std::u16string_view body = text ? text : u"";
    // Win32 captions a message box without a caption "Error".
    const std::u16string_view title = caption ? caption : u"Error";
    Host& host = *User().device.host;
    host.ShowMessageBox(title, body);
    if (!host.Interactive()) return IDOK;
    return RunMessageBox(title, body);
}

/// Sounds the host beep.
BOOL MessageBeep(UINT) {
    gyrola::device::User().device.host->Beep();
    return TRUE;
}

/// Records the request and grants it: on the desktop there is no taskbar to hide. FALSE for an
/// unknown window.
BOOL SHFullScreen(HWND hwnd, DWORD state) {
    using namespace gyrola::device;
    UserState& user = User();
    if (!user.windows.Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    user.fullScreen = state;
    return TRUE;
}
