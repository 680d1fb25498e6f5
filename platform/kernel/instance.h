// One player per user: a running player's main window can be found, shown, raised and sent
// WM_CLOSE or 1023 from a second process, through a per-user socket.
#pragma once

#include <string_view>

#include "win/types.h"

namespace gyrola::device::instance {

/// Asks a player running in another process of this user for its top-level window with this
/// class and title (an empty view matches any). A remote handle, or null when none answers.
HWND FindRemoteWindow(std::u16string_view className, std::u16string_view title);
/// Whether `hwnd` is a handle returned by FindRemoteWindow.
bool IsRemote(HWND hwnd);
/// Forwarded calls on a remote handle; false when the other process does not answer.
bool RemoteShowWindow(HWND hwnd, int cmdShow);
bool RemoteSetForegroundWindow(HWND hwnd);
bool RemotePostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace gyrola::device::instance
