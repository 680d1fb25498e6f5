/*
 * Adds notes sample by sample into two float channels, then shapes the whole buffer and converts
 * it to 16-bit PCM. Levels may pass 1.0 while notes pile up, because scaling waits until
 * rendering, which measures the loudest sample first. Echo and fade work on what the buffer holds
 * when they are called, so notes come first, then echo, then fade; a note added later gets
 * neither. Plucked strings and hats draw on one shared random generator, so the seed and the order
 * of notes together fix the result. The two test signals at the end bypass the buffer and write
 * PCM directly.
 */
#include "tools/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gyrola::fixtures {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Attack, decay to sustain, release: the level of a note at time t after its start.
double Envelope(double t, double length, double attack, double decay, double sustain,
                double release) {
    // With attack 0.02, decay 0.15, sustain 0.6, release 0.3 and length 1, the level is 0.5 at
    // 0.01 s, 0.8 at 0.095 s, 0.6 from 0.17 s, and 0.3 at 1.15 s, halfway through the release.
    double level;
    if (t < attack) {
        level = t / attack;
    } else if (t < attack + decay) {
        level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
    } else {
        level = sustain;
    }
    // The release multiplies whatever level the earlier stages give, so a note shorter than its
    // attack fades without a jump.
    if (t > length) level *= std::max(0.0, 1.0 - (t - length) / release);
    return level;
}

}  // namespace

double NoteHz(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

// right_ takes its size from left_, which works because left_ is declared first in the class; the
// other methods index both channels with one bound.
Synth::Synth(int rate, double seconds, std::uint32_t seed)
    : rate_(rate),
      left_(static_cast<std::size_t>(seconds * rate), 0.0f),
      right_(left_.size(), 0.0f),
      random_(seed) {}

void Synth::Mix(std::int64_t at, float sample, double pan) {
    // Samples outside the buffer are dropped, so a note may ring past the end without lengthening
    // the piece.
    if (at < 0 || at >= static_cast<std::int64_t>(left_.size())) return;
    // Constant-power panning.
    const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
    // At pan 0 both factors are about 0.707, whose squares add up to 1; at -1 everything goes
    // left.
    left_[at] += static_cast<float>(sample * std::cos(angle));
    right_[at] += static_cast<float>(sample * std::sin(angle));
}

void Synth::Note(Instrument instrument, double start, double length, double hz, double gain,
                 double pan) {
    const double dt = 1.0 / rate_;
    const auto first = static_cast<std::int64_t>(start * rate_);
    double release = 0.3;
    // The release sets how long a note is computed beyond its length. Bell, kick and hat never use
    // it as a fade: they die away by their own exponentials, and it only decides where they are
    // cut off.
    switch (instrument) {
        case Instrument::Pad:
            release = 1.2;
            break;
        case Instrument::Bell:
            release = 2.5;
            break;
        case Instrument::Pluck:
            release = 1.5;
            break;
        case Instrument::Kick:
        case Instrument::Hat:
            release = 0.05;
            break;
        default:
            break;
    }
    const auto count = static_cast<std::int64_t>((length + release) * rate_);

    if (instrument == Instrument::Pluck) {
        // A delay line filled with noise and averaged on every pass: a decaying string.
        const auto period = std::max<std::size_t>(2, static_cast<std::size_t>(rate_ / hz));
        std::vector<float> line(period);
        for (auto& s : line) s = static_cast<float>((random_() % 2001) / 1000.0 - 1.0);
        std::size_t pos = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const double t = i * dt;
            const std::size_t next = (pos + 1) % period;
            const float out = line[pos];
            // Twice 0.4985 is 0.997, so even a steady level loses 0.3% per pass, while averaging
            // neighbours removes high partials faster.
            line[pos] = 0.4985f * (line[pos] + line[next]);
            pos = next;
            const double damp = t > length ? std::max(0.0, 1.0 - (t - length) / release) : 1.0;
            Mix(first + i, static_cast<float>(out * gain * damp), pan);
        }
        return;
    }

    // Lead and kick change pitch as they sound, so they add up phase step by step; multiplying the
    // current pitch by t would make the pitch swing ever wider as t grows.
    double phase = 0.0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = i * dt;
        double s = 0.0;
        switch (instrument) {
            case Instrument::Sine:
                s = std::sin(kTwoPi * hz * t) * Envelope(t, length, 0.01, 0.1, 0.8, release);
                break;
            case Instrument::Bell: {
                // The modulation index falls faster than the loudness, so the bell starts bright
                // and ends close to a pure sine. The 2 ms ramp below avoids a click at the start.
                const double index = 2.5 * std::exp(-3.0 * t);
                s = std::sin(kTwoPi * hz * t + index * std::sin(kTwoPi * hz * 3.5 * t)) *
                    std::exp(-2.2 * t) * std::min(1.0, t / 0.002);
                break;
            }
            case Instrument::Pad: {
                const double env = Envelope(t, length, 0.6, 0.4, 0.8, release);
                // Partials 0.3% either side of the pitch beat slowly against each other: at 440 Hz
                // they lie 2.64 Hz apart.
                s = (std::sin(kTwoPi * hz * 0.997 * t) + std::sin(kTwoPi * hz * 1.003 * t) +
                     0.5 * std::sin(kTwoPi * hz * 2.0 * t) +
                     0.25 * std::sin(kTwoPi * hz * 3.0 * t)) *
                    0.35 * env;
                break;
            }
            case Instrument::Lead: {
                const double vibrato =
                    1.0 + 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.3);
                phase += kTwoPi * hz * vibrato * dt;
                // Odd harmonics 1, 3, 5 and 7 at strength 1/h are the first terms of a square
                // wave.
                for (int h = 1; h <= 7; h += 2) s += std::sin(h * phase) / h;
                s *= 0.8 * Envelope(t, length, 0.02, 0.15, 0.6, release);
                break;
            }
            case Instrument::Bass:
                s = (std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2.0 * hz * t)) *
                    Envelope(t, length, 0.005, 0.25, 0.5, release);
                break;
            case Instrument::Kick: {
                // The pitch drops from 160 Hz towards 50 Hz.
                phase += kTwoPi * (50.0 + 110.0 * std::exp(-30.0 * t)) * dt;
                s = std::sin(phase) * std::exp(-9.0 * t);
                break;
            }
            case Instrument::Hat:
                s = ((random_() % 2001) / 1000.0 - 1.0) * std::exp(-60.0 * t) * 0.5;
                break;
            case Instrument::Pluck:
                break;
        }
        Mix(first + i, static_cast<float>(s * gain), pan);
    }
}

void Synth::Echo(double delaySeconds, double feedback, double mix) {
    const auto delay = static_cast<std::size_t>(delaySeconds * rate_);
    if (delay == 0 || delay >= left_.size()) return;
    // The repeats are built apart from the dry signal, so the loop reads the notes as they were
    // before any echo was mixed in. An impulse of 1 on the left with feedback 0.5 gives 0.7 on the
    // right after one delay, 0.35 on the left after two and 0.175 on the right after three.
    // Feedback must stay below 1 for the repeats to die away.
    std::vector<float> wetL(left_.size(), 0.0f), wetR(right_.size(), 0.0f);
    for (std::size_t i = delay; i < left_.size(); ++i) {
        // Ping-pong: each repeat crosses to the other side.
        wetL[i] = static_cast<float>(right_[i - delay] * 0.7 + wetR[i - delay] * feedback);
        wetR[i] = static_cast<float>(left_[i - delay] * 0.7 + wetL[i - delay] * feedback);
    }
    for (std::size_t i = 0; i < left_.size(); ++i) {
        left_[i] += static_cast<float>(wetL[i] * mix);
        right_[i] += static_cast<float>(wetR[i] * mix);
    }
}

void Synth::Fade(double in, double out) {
    const auto n = left_.size();
    const auto inFrames = static_cast<std::size_t>(in * rate_);
    // Capping at n keeps n - outFrames from wrapping below zero when the fade is longer than the
    // piece. A fade of zero frames never reaches its division.
    const auto outFrames = std::min(n, static_cast<std::size_t>(out * rate_));
    for (std::size_t i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < inFrames) g = static_cast<double>(i) / inFrames;
        if (i >= n - outFrames) g *= static_cast<double>(n - i) / outFrames;
        left_[i] = static_cast<float>(left_[i] * g);
        right_[i] = static_cast<float>(right_[i] * g);
    }
}

Pcm Synth::Render(int channels, double peak) const {
    // The tiny starting value keeps a silent buffer from dividing by zero.
    float loudest = 1e-9f;
    for (std::size_t i = 0; i < left_.size(); ++i) {
        loudest = std::max({loudest, std::abs(left_[i]), std::abs(right_[i])});
    }
    // With peak 0.9 and a loudest sample of 1.8, everything is halved. The peak is taken per
    // channel before any mono mix, so a note panned hard to one side comes out in mono at half the
    // level.
    const double scale = peak / loudest;
    Pcm pcm;
    pcm.rate = rate_;
    pcm.channels = channels;
    pcm.samples.reserve(left_.size() * channels);
    auto sample = [](double v) {
        return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    };
    // Channels must be 1 or 2, since each frame gets one averaged sample or a left and right pair.
    for (std::size_t i = 0; i < left_.size(); ++i) {
        if (channels == 1) {
            pcm.samples.push_back(sample((left_[i] + right_[i]) * 0.5 * scale));
        } else {
            pcm.samples.push_back(sample(left_[i] * scale));
            pcm.samples.push_back(sample(right_[i] * scale));
        }
    }
    return pcm;
}

Pcm Tone(int rate, int channels, std::int64_t frames, double hz, double amplitude) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples.resize(static_cast<std::size_t>(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(kTwoPi * hz * i / rate)));
        for (int c = 0; c < channels; ++c) pcm.samples[i * channels + c] = v;
    }
    return pcm;
}

Pcm Sweep(int rate, int channels, std::int64_t frames, double fromHz, double toHz,
          double amplitude) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples.resize(static_cast<std::size_t>(frames * channels));
    const double rise = (toHz - fromHz) / static_cast<double>(frames);  // Hz a frame
    for (std::int64_t i = 0; i < frames; ++i) {
        // The phase is the running sum of the pitch.
        const double t = static_cast<double>(i);
        // This is the sum in closed form, so no rounding error builds up over a long sweep. From
        // 100 to 200 Hz over 1000 frames, rise is 0.1 and the pitch at frame 500 is 150 Hz; the
        // division by 2 is what makes the slope of the phase match that pitch.
        const double phase = kTwoPi * (fromHz * t + rise * t * t / 2) / rate;
        const auto v =
            static_cast<std::int16_t>(std::lround(amplitude * 32767.0 * std::sin(phase)));
        for (int c = 0; c < channels; ++c) pcm.samples[i * channels + c] = v;
    }
    return pcm;
}

}  // namespace gyrola::fixtures
