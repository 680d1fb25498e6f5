// Script lines that work the face where the layout puts it: taps on the centre button and the
// corner buttons, and strokes along the wheel's ring.
#pragma once

#include <cstdlib>
#include <string>

#include "support/face_points.h"

namespace gyrola::test {

inline std::string Place(POINT p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

inline std::string Tap(POINT p) {
    return "tap " + Place(p) + "\n";
}

inline const std::string CENTRE = Tap(WHEEL_CENTRE);
inline const std::string MENU = Tap(RectMiddle(MENU_BUTTON.area));

// A stroke along the ring from `from` degrees, one move per `degrees`: `moves` moves,
// clockwise for a positive `degrees`. By default it starts at the ring's left end.
inline std::string Stroke(int moves, double degrees, double from = 180) {
    std::string lines = "down " + Place(RingPoint(from)) + "\n";
    for (int i = 1; i <= moves; ++i) lines += "move " + Place(RingPoint(from + i * degrees)) + "\n";
    return lines + "up " + Place(RingPoint(from + moves * degrees)) + "\n";
}

// `steps` list steps: down the list for a positive count.
inline std::string Turn(int steps) {
    return Stroke(std::abs(steps), steps > 0 ? 12.0 : -12.0);
}

}  // namespace gyrola::test
