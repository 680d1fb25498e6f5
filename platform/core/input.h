// How hosts and other threads hand work to the window system. Implemented by platform/user.
#pragma once

#include <functional>

#include "win/types.h"

namespace gyrola::device::input {

/// The pen: WM_LBUTTONDOWN, WM_MOUSEMOVE (pen down only) or WM_LBUTTONUP at a screen point.
void Pen(UINT message, int x, int y);
/// A key press: WM_KEYDOWN then WM_KEYUP with the virtual-key code, to the focus window.
void Key(UINT vk);
/// A key going down: WM_KEYDOWN to the focus window. `repeat` marks the desktop's auto-repeat
/// of a key held down: while that key's WM_KEYDOWN is still the last input queued, it raises
/// the message's repeat count instead of queueing another, as Windows does.
void KeyDown(UINT vk, bool repeat);
/// A key coming up: WM_KEYUP to the focus window.
void KeyUp(UINT vk);
/// Another program's or a script's close: a pen still down lifts, then WM_CLOSE goes to the
/// player's main (first top-level) window.
void Close();
/// The desktop's own end (its close button, SIGTERM, SIGHUP, SIGINT), mapped onto the player's
/// Quit: a pen still down lifts, then WM_COMMAND IDM_QUIT goes to the main window.
void Quit();
/// The desktop window gained (true) or lost (false) the focus: the device's topmost visible
/// window is activated, or the active one deactivated (WM_ACTIVATE, WA_INACTIVE).
void Activation(bool active);
/// The desktop window was restored while every window was hidden: shows and activates the
/// main (first top-level) window, as the handheld's task switcher would.
void Restore();
/// A command of the desktop's media keys or media controls: WM_APPCOMMAND with `command` and
/// `source` (FAPPCOMMAND_KEY, FAPPCOMMAND_OEM) posted to the main (first top-level) window.
void AppCommand(short command, WORD source);
/// A media control's command that carries a value (WM_MEDIA_SEEK, ...): posted to the main
/// (first top-level) window.
void MediaCommand(UINT message, WPARAM wParam, LPARAM lParam);
/// Runs `task` on the GUI thread before the next message is retrieved; safe from any thread.
void PostTask(std::function<void()> task);

}  // namespace gyrola::device::input
