/*
 * Supplies the two sets of colours, light strengths and noise seeds that give the skins their
 * appearance, each built on its first use and then shared as a constant.
 */
#include "look.h"

namespace gyrola::skin_art {

const Look& ClassicLook() {
    // The initialisers must keep the order of Look's fields, and a number left out would silently
    // become zero.
    static const Look look{
        .finish = Finish::BrushedLight,
        .panel = 0xC6E7DE,
        .accent = {0.05, 0.72, 0.88},
        .lit = {0.00, 0.60, 0.86},
        .frame = {0.86, 0.87, 0.88},
        .frameEdge = {0.46, 0.48, 0.51},
        .symbol = {0.25, 0.27, 0.30},
        .symbolEmboss = {0.97, 0.98, 0.99},
        .gap = {0.30, 0.31, 0.33},
        .track = {0.72, 0.73, 0.75},
        .collar = {0.84, 0.85, 0.87},
        .bezel = {0.19, 0.20, 0.22},
        .thumb = {0.82, 0.83, 0.85},
        .sheen = 0.16,
        .bevel = 0.20,
        .seed = 11,
    };
    return look;
}

const Look& PlasticLook() {
    // PlateColor and FrameColor add at most 9 to the seed, so 11 and 23 keep the two skins' noise
    // apart.
    static const Look look{
        .finish = Finish::PerforatedDark,
        .panel = 0xFEFD91,
        .accent = {0.86, 0.09, 0.08},
        .lit = {1.00, 0.16, 0.12},
        .frame = {0.17, 0.18, 0.20},
        .frameEdge = {0.03, 0.03, 0.04},
        .symbol = {0.84, 0.85, 0.87},
        .symbolEmboss = {0.04, 0.04, 0.05},
        .gap = {0.03, 0.03, 0.04},
        .track = {0.27, 0.28, 0.30},
        .collar = {0.46, 0.47, 0.50},
        .bezel = {0.06, 0.06, 0.07},
        .thumb = {0.62, 0.63, 0.66},
        .sheen = 0.10,
        .bevel = 0.16,
        .seed = 23,
    };
    return look;
}

}  // namespace gyrola::skin_art
