// FIXME: stands in until the single-instance server lands; delete this file with it.
// Until then no other process is ever found.
#include "kernel/instance.h"

namespace gyrola::device::instance {

HWND FindRemoteWindow(std::u16string_view, std::u16string_view) {
    return nullptr;
}
bool IsRemote(HWND) {
    return false;
}
bool RemoteShowWindow(HWND, int) {
    return false;
}
bool RemoteSetForegroundWindow(HWND) {
    return false;
}
bool RemotePostMessage(HWND, UINT, WPARAM, LPARAM) {
    return false;
}

}  // namespace gyrola::device::instance
