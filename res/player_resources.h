// The program's resources (skin bitmaps, icons), compiled into the executable.
#pragma once

#include <span>

#include "core/resources.h"

namespace gyrola {

std::span<const device::Resource> PlayerResources();

}  // namespace gyrola
