// Surface finishes: the face plate, the frame around the wheel and spun metal discs.
#pragma once

#include "look.h"

namespace gyrola::skin_art {

/// The face plate at screen point `p`: brushed light metal or perforated dark metal.
Rgb PlateColor(const Look& look, Vec p);

/// The frame around the wheel at `p`, before its bevels.
Rgb FrameColor(const Look& look, Vec p);

/// Metal spun about `centre`: concentric grain and two lobes of light across it.
Rgb SpunColor(Rgb base, Vec p, Vec centre, double sheen, std::uint32_t seed);

}  // namespace gyrola::skin_art
