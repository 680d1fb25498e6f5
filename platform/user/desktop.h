// The desktop behind the device's top-level windows: black where no window covers it, and
// put away by the host while the program has windows but shows none (the player's "Hide").
#pragma once

#include "user/region.h"
#include "user/user_state.h"

namespace gyrola::device {

/// The screen pixels that no visible top-level window covers.
Region DesktopArea(const UserState& user);

/// After a change in the window arrangement: paints black what the desktop gained since
/// `before`, and tells the host when the program's windows are all hidden or one shows again.
void DesktopChanged(UserState& user, const Region& before);

/// Whether the program has live top-level windows and none of them is visible.
bool AllWindowsHidden(const UserState& user);

}  // namespace gyrola::device
