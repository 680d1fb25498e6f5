// Points of the face that tests press: on the wheel's ring, by angle.
#pragma once

#include <cmath>

#include "../../skin/layout.h"

namespace gyrola::test {

// The point of the ring at `degrees` clockwise from its right end (y grows downwards).
inline POINT RingPoint(double degrees) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    return {WHEEL_CENTRE.x + static_cast<int>(std::lround(RING_RADIUS * std::cos(radians))),
            WHEEL_CENTRE.y + static_cast<int>(std::lround(RING_RADIUS * std::sin(radians)))};
}

}  // namespace gyrola::test
