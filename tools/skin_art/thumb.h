// The thumb: a metal disc that runs along the wheel's track.
#pragma once

#include "look.h"
#include "picture.h"

namespace gyrola::skin_art {

inline constexpr int kThumbSize = 42;

/// The thumb at `q`, relative to its centre; outside the disc it is transparent.
Sample ThumbSample(const Look& look, Vec q);

}  // namespace gyrola::skin_art
