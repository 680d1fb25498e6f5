// The program's icon: the wheel face drawn anew for 32x32 pixels, where the face itself
// would shrink to a grey blur.
#pragma once

#include "picture.h"

namespace gyrola::skin_art {

inline constexpr int kAppIconSize = 32;

/// The icon at `p`, in pixels of the 32-pixel icon from its top-left corner. `pixel` is the
/// side of one pixel of the picture being drawn in those units, so that edges stay half a
/// pixel soft at every size. The opaque share is the rounded tile: its corners are clear.
Sample AppIconSample(Vec p, double pixel);

}  // namespace gyrola::skin_art
