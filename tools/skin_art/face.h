// The player's face as one scene in screen coordinates: plate, LCD window, wheel, frame and
// corner buttons. Every face bitmap is cut from it, so that the pieces line up exactly.
#pragma once

#include <array>

#include "look.h"
#include "symbols.h"

namespace gyrola::skin_art {

// The wheel's centre: the thumb's track and every ring of the wheel turn about it.
inline constexpr Vec kWheelCentre{120.0, 220.0};

struct CornerButton {
    int left;  // where the piece is drawn on the face (95x55)
    int top;
    Vec corner;  // the frame's outer corner that the button sits in
    Vec mark;    // the centre of its symbol: the centre of its 36x36 hit area
    Symbol symbol;
};

enum Corner { kBack, kForward, kMenu, kPlayPause, kCornerCount };

inline constexpr std::array<CornerButton, kCornerCount> kCorners{{
    {25, 125, {25, 125}, {43, 143}, Symbol::SkipBack},
    {120, 125, {215, 125}, {197, 143}, Symbol::SkipForward},
    {25, 260, {25, 315}, {43, 297}, Symbol::Return},
    {120, 260, {215, 315}, {197, 297}, Symbol::PlayPause},
}};

inline constexpr int kPieceWidth = 95;
inline constexpr int kPieceHeight = 55;

/// The face at screen point `p`, with the corner button `pressed` shown pressed (or none
/// when it is kCornerCount).
Rgb FaceColor(const Look& look, Vec p, int pressed);

/// How much of `p` the frame around the wheel covers, 0 to 1.
double FrameShare(Vec p);

}  // namespace gyrola::skin_art
