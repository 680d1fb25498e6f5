// The face's geometry, the same in both skins, declared once: the buttons with their pictures,
// the wheel ring, and the LCD panels. The player and its tests read every place from here.
#pragma once

#include "win/windows.h"

// The face covers this much of the screen from its top-left corner.
constexpr int FACE_WIDTH = 240;
constexpr int FACE_HEIGHT = 320;

// Picture names are the Classic skin's resources; the Plastic skin's add a "P".
struct FacePiece {
    LPCWSTR name;
    POINT at;  // top-left corner on the face
};

// A corner button: where the pen presses it, and its two pictures, which share one origin.
struct FaceButton {
    RECT area;        // the hit rectangle
    LPCWSTR picture;  // at rest
    LPCWSTR pressed;  // drawn over it while pressed
    POINT at;         // top-left corner of both pictures
};

constexpr FaceButton MENU_BUTTON = {{25, 279, 61, 315}, u"IDB_MENU", u"IDB_MENUDN", {25, 260}};
constexpr FaceButton BACK_BUTTON = {{25, 125, 61, 161}, u"IDB_BACK", u"IDB_BACKDN", {25, 125}};
constexpr FaceButton PLAY_PAUSE_BUTTON = {
    {179, 279, 215, 315}, u"IDB_PLAYPAUSE", u"IDB_PLAYPAUSEDN", {120, 260}};
constexpr FaceButton FORWARD_BUTTON = {
    {179, 125, 215, 161}, u"IDB_FORWARD", u"IDB_FORWARDDN", {120, 125}};

constexpr FacePiece BACKGROUND_PIECE = {u"IDB_BKGRD", {0, 0}};
constexpr FacePiece BORDER_PIECE = {u"IDB_BORDER", {25, 4}};  // the frame round the LCD panels
constexpr LPCWSTR THUMB_PICTURE = u"IDB_THUMB";               // placed by its angle on the ring

// The wheel: the centre button, the square the ring turns in, and the thumb on the ring.
constexpr RECT CENTER_AREA = {100, 200, 140, 240};
constexpr RECT WHEEL_AREA = {33, 133, 208, 308};
constexpr POINT WHEEL_CENTRE = {WHEEL_AREA.left + (WHEEL_AREA.right - WHEEL_AREA.left) / 2,
                                WHEEL_AREA.top + (WHEEL_AREA.bottom - WHEEL_AREA.top) / 2};
constexpr int RING_RADIUS = 70;         // mid-ring: a stroke here is clear of every button area
constexpr int THUMB_TRACK_RADIUS = 58;  // wheel centre to thumb centre
constexpr int THUMB_SIZE = 42;          // the thumb picture is square
// The thumb's top-left corner at angle 0, right of the centre.
constexpr POINT THUMB_START = {WHEEL_CENTRE.x + THUMB_TRACK_RADIUS - THUMB_SIZE / 2,
                               WHEEL_CENTRE.y - THUMB_SIZE / 2};

// The LCD panels, as screen rectangles. The list and its scroll indicator, the track and play
// panels, and the about panel take turns in the area under the status bar.
constexpr RECT STATUS_PANEL = {29, 8, 211, 28};
constexpr RECT LIST_PANEL = {29, 28, 202, 118};
constexpr RECT SCROLL_PANEL = {202, 27, 211, 118};
constexpr RECT TRACK_PANEL = {29, 28, 211, 88};
constexpr RECT PLAY_PANEL = {29, 88, 211, 118};
constexpr RECT ABOUT_PANEL = {29, 28, 211, 118};
constexpr RECT LCD_AREA = {STATUS_PANEL.left, STATUS_PANEL.top, ABOUT_PANEL.right,
                           ABOUT_PANEL.bottom};

constexpr int RectWidth(const RECT& r) {
    return r.right - r.left;
}
constexpr int RectHeight(const RECT& r) {
    return r.bottom - r.top;
}
constexpr POINT RectMiddle(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

constexpr int LIST_ITEM_HEIGHT = 18;
constexpr int LIST_ROWS = RectHeight(LIST_PANEL) / LIST_ITEM_HEIGHT;  // rows in view at once
