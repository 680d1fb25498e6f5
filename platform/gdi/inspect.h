// Questions other device families and tests ask the gdi family.
#pragma once

#include <cstddef>

#include "core/image.h"
#include "win/types.h"

namespace gyrola::device {

/// Objects made through the API and not yet released: contexts, bitmaps, brushes, fonts and
/// icons. Stock objects are not counted.
std::size_t LiveGdiObjects();

/// The picture of an icon from LoadIconW (for the host's window icon); null for any other
/// handle.
const Image* IconImage(HICON icon);

}  // namespace gyrola::device
