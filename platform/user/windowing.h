// Activation, focus and destruction steps shared by the calls that change them.
#pragma once

#include "user/user_state.h"

namespace gyrola::device {

/// Makes the top-level window `hwnd` the topmost and, when it is not yet, the active one:
/// WM_ACTIVATE (WA_INACTIVE) to the window losing activation, then (`how`) to `hwnd`.
void Activate(UserState& user, HWND hwnd, WORD how);
/// After the active window has been hidden: activates the topmost visible top-level window,
/// or none.
void ActivateNext(UserState& user);
/// Gives the keyboard focus to `hwnd` (null: to none): WM_KILLFOCUS to the window losing it,
/// then WM_SETFOCUS to `hwnd`. Returns the window that had the focus.
HWND MoveFocus(UserState& user, HWND hwnd);
/// Whether `hwnd` is `ancestor` or lies inside it.
bool IsInside(const UserState& user, HWND hwnd, HWND ancestor);

}  // namespace gyrola::device
