#include "skin/wheel.h"

#include <cmath>
#include <cstdlib>

#include "shell/app_state.h"
#include "skin/face.h"
#include "skin/layout.h"

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;

POINT WheelCentre() {
    const RECT& wheel = g_app.rcWheel;
    return {wheel.left + (wheel.right - wheel.left) / 2,
            wheel.top + (wheel.bottom - wheel.top) / 2};
}

// The angle of a point in degrees, -180..180: positive below the centre, negative above.
double RawAngle(int x, int y) {
    POINT centre = WheelCentre();
    return std::atan2(static_cast<double>(y - centre.y), static_cast<double>(x - centre.x)) *
           DEGREES_PER_RADIAN;
}

}  // namespace

int WheelAngle(int x, int y) {
    double angle = RawAngle(x, y);
    if (angle < 0) angle += 360.0;
    return static_cast<int>(angle);
}

int WheelStep(int x1, int y1, int x2, int y2, int threshold) {
    double a1 = RawAngle(x1, y1);
    double a2 = RawAngle(x2, y2);
    if (std::abs(static_cast<int>(a1) - static_cast<int>(a2)) < threshold) return 0;
    // A crossing of the horizontal line takes its direction from the first point's quadrant.
    if (a1 > 0 && a2 < 0) return a1 > 90 ? 1 : -1;
    if (a2 > 0 && a1 < 0) return a1 > -90 ? 1 : -1;
    if (a1 > a2) return -1;
    if (a1 < a2) return 1;
    return 0;
}

int MoveThumb(HWND hwnd, int x, int y, int angle) {
    HDC hdc = GetDC(hwnd);
    if (x != 0 && y != 0) angle = WheelAngle(x, y) - angle;

    // Put back what the thumb covered, then save and cover the new place.
    BitBlt(g_app.hdcBack, g_app.thumbX, g_app.thumbY, g_app.thumbW, g_app.thumbH,
           g_app.hdcThumbSave, 0, 0, SRCCOPY);

    // The x offset is the sine of (90 - angle), not the cosine of angle: the two differ in the
    // last bit at some angles and then truncate to different pixels.
    const RECT& wheel = g_app.rcWheel;
    int baseX = wheel.left + ((wheel.right - wheel.left) >> 1) - (g_app.thumbW >> 1);
    int baseY = wheel.top + ((wheel.bottom - wheel.top) >> 1) - (g_app.thumbH >> 1);
    g_app.thumbX =
        baseX + static_cast<int>(static_cast<double>(THUMB_TRACK_RADIUS) *
                                 std::sin(static_cast<double>(90 - angle) * RADIANS_PER_DEGREE));
    g_app.thumbY =
        baseY + static_cast<int>(static_cast<double>(THUMB_TRACK_RADIUS) *
                                 std::sin(static_cast<double>(angle) * RADIANS_PER_DEGREE));

    BitBlt(g_app.hdcThumbSave, 0, 0, g_app.thumbW, g_app.thumbH, g_app.hdcBack, g_app.thumbX,
           g_app.thumbY, SRCCOPY);
    TransparentImage(g_app.hdcBack, g_app.thumbX, g_app.thumbY, g_app.thumbW, g_app.thumbH,
                     g_app.bmpThumb, 0, 0, g_app.thumbW, g_app.thumbH, FACE_KEY_COLOR);
    BitBlt(hdc, 0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES), g_app.hdcBack, 0, 0,
           SRCCOPY);
    ReleaseDC(hwnd, hdc);
    return angle;
}
