// Message boxes, beeps and the handheld shell's full-screen request.
#include <string_view>

#include "user/user_state.h"
#include "win/kernel.h"
#include "win/shell.h"

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    using namespace gyrola::device;
    const std::u16string_view body = text ? text : u"";
    // Win32 captions a message box without a caption "Error".
    const std::u16string_view title = caption ? caption : u"Error";
    User().device.host->ShowMessageBox(title, body);
    return IDOK;
}

BOOL MessageBeep(UINT) {
    gyrola::device::User().device.host->Beep();
    return TRUE;
}

// On the desktop there is no taskbar to hide: the request is recorded and granted.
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
