// Questions other device families and tests ask the gdi family.
#pragma once

#include <cstddef>

namespace gyrola::device {

/// Objects made through the API and not yet released: contexts, bitmaps, brushes, fonts and
/// icons. Stock objects are not counted.
std::size_t LiveGdiObjects();

}  // namespace gyrola::device
