// The desktop window and the headless player, given the same input, show the same pixels: the
// mouse on the wheel and the buttons, the keys and the mouse wheel reach the player as the
// script's pen and key events do.
#include "desktop/headless_match.h"

namespace gyrola::test {
namespace {

const Step CENTRE = Tap(WHEEL_CENTRE.x, WHEEL_CENTRE.y);
const Step MENU = Tap(RectMiddle(MENU_BUTTON.area).x, RectMiddle(MENU_BUTTON.area).y);

// A stroke along the wheel's ring from its left by 12 degrees: one list step, down the list
// when clockwise. One step a stroke, for after a step the player drops the pen moves already
// queued, which in a busy window may be the stroke's next ones.
Step Stroke(bool down) {
    const POINT to = RingPoint(180.0 + (down ? 12.0 : -12.0));
    const POINT from = RingPoint(180.0);
    const std::string end = std::to_string(to.x) + " " + std::to_string(to.y) + "\n";
    const std::string start = std::to_string(from.x) + " " + std::to_string(from.y);
    return {"down " + start + "\nmove " + end + "up " + end,
            [=](XSession& x11, const std::string& w) {
                return x11.Drag(w, {{from.x, from.y}, {to.x, to.y}});
            },
            true};
}

// One notch of the mouse wheel over the LCD: a wheel step, as the Up and Down keys are.
Step Notch(bool down) {
    return {down ? "key DOWN\n" : "key UP\n",
            [=](XSession& x11, const std::string& w) { return x11.Wheel(w, 120, 80, down); }, true};
}

// Into the demo library by the centre button and strokes of the wheel, into a folder by
// Enter, down its list by a mouse wheel notch and the Down key; back out by the MENU button
// and the Left key.
TEST_F(HeadlessMatchTest, BrowsingWithMouseAndKeysShowsWhatTheHeadlessPlayerShows) {
    ExpectTheSamePictures({COMPARE, CENTRE, Stroke(true), Stroke(true), Key("Return", "RETURN"),
                           Notch(true), Key("Down", "DOWN"), COMPARE, Notch(false), MENU,
                           Stroke(false), COMPARE, Key("Left", "LEFT"), COMPARE});
}

// Settings, Skins, Classic, by keys, wheel and buttons; back to the main menu, up to Explore,
// and the folders in the new skin. The first comparison waits for the window to show its
// start, so that no key reaches it before it is ready for keys.
TEST_F(HeadlessMatchTest, TheSkinMenuShowsWhatTheHeadlessPlayerShows) {
    ExpectTheSamePictures({COMPARE, Key("Down", "DOWN"), Key("Return", "RETURN"), Stroke(true),
                           CENTRE, COMPARE, Notch(false), Key("Return", "RETURN"), COMPARE,
                           Key("Left", "LEFT"), Key("Left", "LEFT"), Key("Up", "UP"), CENTRE,
                           COMPARE});
}

}  // namespace
}  // namespace gyrola::test
