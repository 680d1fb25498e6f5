// A small synthesiser: instruments rendered note by note into a stereo float buffer.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tools/audio/wav.h"

namespace gyrola::fixtures {

enum class Instrument {
    Sine,   // a plain sine with a soft envelope
    Pluck,  // a plucked string (Karplus-Strong)
    Bell,   // a two-operator FM bell
    Pad,    // detuned sines with a slow swell
    Lead,   // a hollow square-ish lead with vibrato
    Bass,   // a round bass
    Kick,   // a pitch-dropping drum
    Hat,    // a short noise tick
};

/// The frequency of a MIDI note number (69 = A4 = 440 Hz).
double NoteHz(double midiNote);

class Synth {
  public:
    Synth(int rate, double seconds, std::uint32_t seed);

    /// Adds one note starting at `start` seconds, lasting `length` seconds (plus its release),
    /// at `gain` (0..1) and `pan` (-1 left .. +1 right).
    void Note(Instrument instrument, double start, double length, double hz, double gain,
              double pan);
    /// A stereo echo over everything added so far.
    void Echo(double delaySeconds, double feedback, double mix);
    /// Fades in over `in` seconds and out over the last `out` seconds.
    void Fade(double in, double out);
    /// 16-bit PCM with `channels` channels, peak-normalised to `peak` of full scale.
    Pcm Render(int channels, double peak) const;

    int rate() const { return rate_; }

  private:
    void Mix(std::int64_t at, float sample, double pan);

    int rate_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::mt19937 random_;
};

/// A plain sine tone of `frames` frames at `amplitude` of full scale, on every channel.
Pcm Tone(int rate, int channels, std::int64_t frames, double hz, double amplitude);

/// A sine whose pitch rises evenly from `fromHz` to `toHz` over its `frames` frames, so that no
/// two of its stretches sound alike, on every channel.
Pcm Sweep(int rate, int channels, std::int64_t frames, double fromHz, double toHz,
          double amplitude);

}  // namespace gyrola::fixtures
