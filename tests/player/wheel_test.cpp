// The wheel's worked values: angles of points, steps between two points, thumb positions.
#include <gtest/gtest.h>

#include "player_device.h"
#include "skin/layout.h"
#include "skin/wheel.h"
#include "support/face_points.h"

namespace gyrola::test {
namespace {

// A point far out on the ray at `degrees` (raw: -180..180, positive below the centre), so that
// its raw angle is within a few hundredths of a degree of the one asked for.
POINT PointAtRawAngle(double degrees) {
    return RingPoint(degrees, 1000.0);
}

enum class Operation { Angle, Step, Thumb };

struct WheelCase {
    Operation operation;
    double a, b;    // Angle: x, y. Step: the two raw angles. Thumb: the angle.
    int threshold;  // Step only
    int want;       // Angle: the angle. Step: the step. Thumb: thumbX.
    int wantY;      // Thumb: thumbY.
};

TEST(WheelTest, WorkedValues) {
    PlayerDevice player;
    ASSERT_TRUE(player.Start());
    using enum Operation;
    const WheelCase cases[] = {
        {Angle, 178, 220, 0, 0, 0},
        {Angle, 120, 278, 0, 90, 0},
        {Angle, 62, 220, 0, 180, 0},
        {Angle, 120, 162, 0, 270, 0},
        {Angle, 200, 219, 0, 359, 0},
        {Angle, 40, 221, 0, 179, 0},
        {Angle, 40, 219, 0, 180, 0},
        {Angle, 120, 220, 0, 0, 0},  // the centre itself
        {Step, 10.0, 15.0, 2, +1, 0},
        {Step, 15.0, 10.0, 2, -1, 0},
        {Step, 10.2, 11.9, 2, 0, 0},  // truncated difference 1
        {Step, 1.5, -1.5, 2, -1, 0},
        {Step, -1.5, 1.5, 2, +1, 0},
        {Step, 179.5, -179.5, 2, +1, 0},  // left of the centre: any crossing registers
        {Step, -179.5, 179.5, 2, -1, 0},
        {Step, 0.9, -0.9, 2, 0, 0},      // right of the centre: both truncate to 0
        {Step, 80.0, -150.0, 2, -1, 0},  // the first point's quadrant decides
        {Step, 10.0, 19.5, 10, 0, 0},    // list steps need 10 degrees
        {Step, 10.0, 20.5, 10, +1, 0},
        {Step, -20.5, -30.5, 10, -1, 0},
        {Thumb, 0, 0, 0, 157, 199},
        {Thumb, 360, 0, 0, 157, 199},
        {Thumb, -360, 0, 0, 157, 199},
        {Thumb, 12, 0, 0, 155, 211},
        {Thumb, 45, 0, 0, 140, 240},
        {Thumb, 60, 0, 0, 127, 249},  // the sine of 30 degrees truncates to 28, not 29
        {Thumb, 90, 0, 0, 99, 257},
        {Thumb, 180, 0, 0, 41, 199},
        {Thumb, 240, 0, 0, 71, 149},
        {Thumb, 270, 0, 0, 99, 141},
        {Thumb, -90, 0, 0, 99, 141},
        {Thumb, 348, 0, 0, 155, 187},
        {Thumb, -12, 0, 0, 155, 187},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.operation) << ": " << c.a << ", " << c.b);
        switch (c.operation) {
            case Angle:
                EXPECT_EQ(WheelAngle(static_cast<int>(c.a), static_cast<int>(c.b)), c.want);
                break;
            case Step: {
                POINT first = PointAtRawAngle(c.a);
                POINT second = PointAtRawAngle(c.b);
                EXPECT_EQ(WheelStep(first.x, first.y, second.x, second.y, c.threshold), c.want);
                break;
            }
            case Thumb:
                EXPECT_EQ(MoveThumb(g_app.hwndMain, 0, 0, static_cast<int>(c.a)),
                          static_cast<int>(c.a));
                EXPECT_EQ(g_app.thumbX, c.want);
                EXPECT_EQ(g_app.thumbY, c.wantY);
                break;
        }
    }
}

}  // namespace
}  // namespace gyrola::test
