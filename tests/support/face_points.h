// Points of the face that tests press: on the wheel's ring, by angle.
#pragma once

#include <cmath>

#include "../../skin/layout.h"

namespace gyrola::test {

// The point at `degrees` clockwise from the wheel's right end (y grows downwards), on the ring
// by default: clear of every button area.
inline POINT RingPoint(double degrees, double radius = RING_RADIUS) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    return {WHEEL_CENTRE.x + static_cast<int>(std::lround(radius * std::cos(radians))),
            WHEEL_CENTRE.y + static_cast<int>(std::lround(radius * std::sin(radians)))};
}

}  // namespace gyrola::test
