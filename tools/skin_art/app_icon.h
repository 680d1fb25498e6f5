// The program's icon: the wheel face drawn anew for 32x32 pixels, where the face itself
// would shrink to a grey blur.
#pragma once

#include "picture.h"

namespace gyrola::skin_art {

inline constexpr int kAppIconSize = 32;

/// The icon at `p`, in icon pixels from its top-left corner.
Sample AppIconSample(Vec p);

}  // namespace gyrola::skin_art
