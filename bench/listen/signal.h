// Measures of a recorded signal (one channel of 16-bit samples), as an audio engineer takes
// them: a tone's level, one component's level far below it, and THD+N (the steps between
// samples are the tests' LargestStep, support/album_check.h).
#pragma once

#include <cstdint>
#include <span>

namespace gyrola::listen {

/// The level of the tone at `hz` in `x`, in dB relative to `amplitude` (a least-squares fit).
double ToneDb(std::span<const std::int16_t> x, int rate, double hz, double amplitude);
/// The level of the component at `hz` in `x`, in dB relative to `amplitude`: a 4-term
/// Blackman-Harris window keeps a tone elsewhere from leaking into it by more than -92 dB,
/// and one second of signal puts the noise of 16-bit dither near -140 dB in the bin.
double ComponentDb(std::span<const std::int16_t> x, int rate, double hz, double amplitude);
/// Total harmonic distortion and noise of the tone at `hz`: everything but the tone, in dB
/// relative to it.
double ThdNoiseDb(std::span<const std::int16_t> x, int rate, double hz);

}  // namespace gyrola::listen
