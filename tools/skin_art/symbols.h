// The marks on the four corner buttons, as signed distances about each mark's centre.
#pragma once

#include "geometry.h"

namespace gyrola::skin_art {

enum class Symbol {
    SkipBack,     // a bar and two triangles pointing left
    SkipForward,  // two triangles pointing right and a bar
    Return,       // an arrow pointing left whose tail hooks up and back
    PlayPause,    // a triangle pointing right and two bars
};

/// Signed distance from `q`, relative to the mark's centre, to the mark.
double SymbolDistance(Symbol symbol, Vec q);

}  // namespace gyrola::skin_art
