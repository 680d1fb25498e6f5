// What tells the two skins apart: the finish of the face plate and the colours of each part.
#pragma once

#include <cstdint>

#include "color.h"
#include "geometry.h"

namespace gyrola::skin_art {

enum class Finish {
    BrushedLight,    // light metal with fine horizontal brushing
    PerforatedDark,  // dark metal with a grid of small round holes
};

struct Look {
    Finish finish;
    std::uint32_t panel;  // the LCD panel colour, 0xRRGGBB, kept exact in every picture
    Rgb accent;           // the centre button, and the glow of a pressed button's symbol
    Rgb lit;              // the symbol of a pressed button
    Rgb frame;            // the raised frame around the wheel
    Rgb frameEdge;        // the thin line that outlines the frame
    Rgb symbol;           // symbols at rest
    Rgb symbolEmboss;     // the one-pixel relief under a symbol at rest
    Rgb gap;              // the shadowed gaps between the wheel's parts
    Rgb track;            // the wheel's track, where the thumb runs
    Rgb collar;           // the ring around the centre button
    Rgb bezel;            // the LCD bezel
    Rgb thumb;            // the thumb disc
    double sheen;         // strength of the light lobes on spun metal
    double bevel;         // strength of the light on bevelled edges
    std::uint32_t seed;   // the grain of this skin's metal
};

const Look& ClassicLook();
const Look& PlasticLook();

// The direction towards the light, in screen axes: above the face and a little to the left.
inline constexpr Vec kLight{-0.371390676354104, -0.928476690885259};

}  // namespace gyrola::skin_art
