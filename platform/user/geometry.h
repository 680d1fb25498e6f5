// Where windows are on the screen, which of their pixels can be seen, and which window a
// point falls on. Every window clips its children and the siblings above it.
#pragma once

#include <vector>

#include "user/region.h"
#include "user/user_state.h"

namespace gyrola::device {

/// The siblings of `w` in z-order, topmost first (the top-level list for a top-level window).
const std::vector<HWND>& Siblings(const UserState& user, const Window& w);
/// The window rectangle and the client rectangle in screen coordinates.
RECT WindowOnScreen(const UserState& user, const Window& w);
RECT ClientOnScreen(const UserState& user, const Window& w);
/// The frame around the client area: 1 pixel for WS_BORDER, else none.
LONG FrameWidth(const Window& w);
/// The client rectangle in client coordinates: a WS_BORDER frame takes 1 pixel a side.
RECT ClientRect(const Window& w);
/// Visible: the window and all its ancestors have WS_VISIBLE.
bool IsShown(const UserState& user, const Window& w);
/// The screen pixels of the client area that nothing covers: within the screen and every
/// ancestor's client area, less the visible children and the visible windows above.
Region VisibleClient(const UserState& user, const Window& w);
/// The same for the whole window rectangle, frame included.
Region VisibleWindow(const UserState& user, const Window& w);
/// The topmost visible, enabled window under a screen point; null when there is none.
HWND WindowAt(const UserState& user, POINT pt);
/// The window and all its descendants, parents before children.
std::vector<HWND> Subtree(const UserState& user, HWND hwnd);
/// Every window, top-level windows topmost first, parents before children.
std::vector<HWND> AllWindows(const UserState& user);
/// The top-level window that holds `hwnd` (itself when it is one).
HWND RootOf(const UserState& user, HWND hwnd);

}  // namespace gyrola::device
