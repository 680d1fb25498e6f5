// The device's own message box: a modal window drawn on the device's screen over the
// program's windows, closed by its OK button under the pen, or by Return or Escape.
#pragma once

#include <string_view>

#include "win/user.h"

namespace gyrola::device {

/// Shows the box over the screen's middle and runs the thread's messages, so that every
/// window keeps painting and its timers run, until the box is closed. The program's
/// top-level windows take no pen or key meanwhile. A WM_QUIT (or the end of the host's
/// input) closes the box and is posted again for the loop that called. Returns IDOK, or 0
/// when the box cannot be made.
int RunMessageBox(std::u16string_view caption, std::u16string_view text);

}  // namespace gyrola::device
