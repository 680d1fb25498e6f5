/*
 * Turns a handful of parameters into a finished stereo or mono piece. Each bar takes its chord
 * from the progression and lays arpeggio, chords, bass and drums into one synthesiser; a random
 * walk over the scale then adds the melody, whose position carries over from bar to bar. Echo,
 * fade and rendering follow once the notes are in. The random choices share one seeded generator,
 * so the order and number of draws are part of the piece: one draw more or less changes what comes
 * after it.
 */
#include "tools/audio/music.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>

namespace gyrola::fixtures {

namespace {

// Semitones above the tonic for each degree within one octave. The size varies, so callers take
// the number of degrees from the result.
std::vector<int> ScaleSteps(Scale scale) {
    switch (scale) {
        case Scale::Major:
            return {0, 2, 4, 5, 7, 9, 11};
        case Scale::Minor:
            return {0, 2, 3, 5, 7, 8, 10};
        case Scale::Dorian:
            return {0, 2, 3, 5, 7, 9, 10};
        case Scale::Pentatonic:
            return {0, 2, 4, 7, 9};
    }
    return {0, 2, 4, 5, 7, 9, 11};
}

// The MIDI note of scale degree `degree` (any integer) above the tonic.
int DegreeNote(const std::vector<int>& steps, int root, int degree) {
    const int n = static_cast<int>(steps.size());
    // Division that rounds down, so that degrees below the tonic work. With seven steps, degree -1
    // gives octave -1 and step 6: in major, root - 12 + 11, one semitone under the root.
    const int octave = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    return root + 12 * octave + steps[degree - octave * n];
}

}  // namespace

Pcm Compose(const PieceStyle& style, int rate, int channels) {
    const auto steps = ScaleSteps(style.scale);
    const double beat = 60.0 / style.bpm;
    const double length = style.bars * 4 * beat;
    const double tail = 2.0;
    Synth synth(rate, length + tail, style.seed);
    std::mt19937 rng(style.seed * 2654435761u + 17);
    // Takes one draw from the generator, whatever the answer.
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };

    int melodyDegree = 7;  // an octave above the tonic
    for (int bar = 0; bar < style.bars; ++bar) {
        // The progression must not be empty, as its size is the divisor here.
        const int chordDegree = style.progression[bar % style.progression.size()];
        const double barStart = bar * 4 * beat;
        // Every other scale degree makes a triad. In major on 60, degree 4 gives degrees 4, 6 and
        // 8, the notes 67, 71 and 74.
        const std::array<int, 3> chord = {DegreeNote(steps, style.rootMidi, chordDegree),
                                          DegreeNote(steps, style.rootMidi, chordDegree + 2),
                                          DegreeNote(steps, style.rootMidi, chordDegree + 4)};

        if (style.arpeggio) {
            for (int eighth = 0; eighth < 8; ++eighth) {
                // Chord tones 0, 1, 2, 1, and then 1, 2, 0, 1 an octave higher.
                const int note = chord[(eighth % 4 == 3) ? 1 : eighth % 3] + (eighth >= 4 ? 12 : 0);
                synth.Note(Instrument::Pluck, barStart + eighth * beat / 2, beat / 2, NoteHz(note),
                           0.35, eighth % 2 ? 0.4 : -0.4);
            }
        }
        // With one instrument for both, the chords are left out.
        if (style.chords != style.melody) {
            for (std::size_t k = 0; k < chord.size(); ++k) {
                synth.Note(style.chords, barStart, 4 * beat * 0.95, NoteHz(chord[k]), 0.16,
                           -0.5 + 0.5 * static_cast<double>(k));
            }
        }
        if (style.bass) {
            const double bassHz = NoteHz(chord[0] - 24);
            synth.Note(Instrument::Bass, barStart, beat * 1.5, bassHz, 0.5, 0.0);
            // Three times in ten the second bass note is a fifth higher (1.5 times the frequency).
            // This draw happens only with bass on, so switching bass off changes the melody as
            // well.
            synth.Note(Instrument::Bass, barStart + 2 * beat, beat * 1.5,
                       bassHz * (chance(30) ? 1.5 : 1.0), 0.45, 0.0);
        }
        if (style.drums) {
            for (int b = 0; b < 4; ++b) {
                if (b % 2 == 0) synth.Note(Instrument::Kick, barStart + b * beat, 0.2, 0, 0.6, 0.0);
                synth.Note(Instrument::Hat, barStart + (b + 0.5) * beat, 0.05, 0, 0.25, 0.3);
            }
        }

        // The melody: a walk over the scale that leans on chord tones at the start of beats
        // and comes home to the tonic at the end of the piece.
        double t = 0.0;
        while (t < 4.0 - 1e-9) {
            // In beats: half the notes last 1, three in ten last 0.5 and two in ten last 2, before
            // the cut at the bar's end.
            double duration = chance(50) ? 1.0 : chance(60) ? 0.5 : 2.0;
            duration = std::min(duration, 4.0 - t);
            const bool last = bar == style.bars - 1 && t + duration >= 4.0 - 1e-9;
            if (last) {
                melodyDegree = 7;
            } else if (t == 0.0 || chance(35)) {
                // Nearest chord tone to where the melody is.
                const int n = static_cast<int>(steps.size());
                int best = melodyDegree + 100;
                for (int d = melodyDegree - 3; d <= melodyDegree + 3; ++d) {
                    // The added n keeps the remainder from going negative when d lies below the
                    // chord's root. With the melody on 7 over chord 4 in a seven-step scale, 6 and
                    // 8 are equally near; the strict comparison keeps 6, which comes first.
                    const int rel = ((d - chordDegree) % n + n) % n;
                    const bool chordTone = rel == 0 || rel == 2 || rel == 4;
                    if (chordTone && std::abs(d - melodyDegree) < std::abs(best - melodyDegree)) {
                        best = d;
                    }
                }
                melodyDegree = best;
            } else {
                // A step of -2 to 2 degrees, 0 included.
                melodyDegree += static_cast<int>(rng() % 5) - 2;
            }
            melodyDegree = std::clamp(melodyDegree, 3, 12);
            // About one note in twelve becomes a rest, but not the closing one. The time still
            // moves on.
            if (!chance(8) || last) {
                synth.Note(style.melody, barStart + t * beat, duration * beat * 0.9,
                           NoteHz(DegreeNote(steps, style.rootMidi, melodyDegree)), 0.32, 0.15);
            }
            t += duration;
        }
    }
    // Echo comes before the fade, so the repeats die away with the rest. The fade of 2.5 s is
    // longer than the 2 s tail and so starts half a second before the last bar ends.
    synth.Echo(beat * 0.75, 0.35, 0.3);
    synth.Fade(0.02, 2.5);
    return synth.Render(channels, 0.85);
}

}  // namespace gyrola::fixtures
