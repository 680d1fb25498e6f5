// Short pieces of music composed from a few parameters: a key, a chord progression, a tempo
// and a choice of instruments. The same parameters always give the same piece.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/audio/synth.h"

namespace gyrola::fixtures {

enum class Scale { Major, Minor, Dorian, Pentatonic };

struct PieceStyle {
    std::uint32_t seed = 1;
    int rootMidi = 60;  // the key's tonic (60 = middle C)
    Scale scale = Scale::Major;
    double bpm = 96;
    int bars = 8;                              // of four beats each
    std::vector<int> progression{0, 4, 5, 3};  // scale degrees of each bar's chord, cycled
    Instrument melody = Instrument::Lead;
    Instrument chords = Instrument::Pad;
    bool arpeggio = false;  // plucked chord tones in eighths
    bool bass = true;
    bool drums = false;
};

/// Renders the piece at `rate` with `channels` channels, ending with a gentle fade.
Pcm Compose(const PieceStyle& style, int rate, int channels);

}  // namespace gyrola::fixtures
