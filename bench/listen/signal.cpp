/*
 * Measures tones in one channel by correlating the samples with a cosine and a sine at the wanted
 * frequency. FitTone does this over whole periods for the level and distortion figures.
 * ComponentDb instead takes a windowed sum over all the samples, so that a strong tone elsewhere
 * hardly spills into a weak one.
 */
#include "signal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace gyrola::listen {

namespace {

struct Fit {
    double c = 0;  // cosine part
    double s = 0;  // sine part
    double dc = 0;
    std::size_t n = 0;  // samples fitted: whole periods
};

// The tone at `hz` fitted over the whole periods in `x` (sine and cosine are orthogonal there).
Fit FitTone(std::span<const std::int16_t> x, int rate, double hz) {
    Fit fit;
    // Rounds down to whole periods, then to samples: 1000 samples of 1 kHz at 44.1 kHz hold 22
    // periods, so n is 970. At least one period is needed, as n is a divisor below.
    fit.n = static_cast<std::size_t>(std::floor(double(x.size()) * hz / rate) * rate / hz);
    for (std::size_t i = 0; i < fit.n; ++i) fit.dc += x[i];
    fit.dc /= double(fit.n);
    for (std::size_t i = 0; i < fit.n; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / rate;
        fit.c += (x[i] - fit.dc) * std::cos(w);
        fit.s += (x[i] - fit.dc) * std::sin(w);
    }
    // Over whole periods a squared cosine sums to n / 2, so 2 / n turns the sum into a peak
    // amplitude.
    fit.c *= 2.0 / double(fit.n);
    fit.s *= 2.0 / double(fit.n);
    return fit;
}

double Db(double ratio) {
    // The floor keeps silence from reaching log10(0); it reads as -240 dB.
    return 20 * std::log10(std::max(ratio, 1e-12));
}

}  // namespace

double ToneDb(std::span<const std::int16_t> x, int rate, double hz, double amplitude) {
    const Fit fit = FitTone(x, rate, hz);
    return Db(std::hypot(fit.c, fit.s) / amplitude);
}

double ComponentDb(std::span<const std::int16_t> x, int rate, double hz, double amplitude) {
    const std::size_t n = x.size();
    double c = 0;
    double s = 0;
    double gain = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * double(i) / double(n - 1);
        const double window =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        const double w = 2 * std::numbers::pi * hz * double(i) / rate;
        c += window * x[i] * std::cos(w);
        s += window * x[i] * std::sin(w);
        gain += window;
    }
    // Dividing by the window's sum undoes its attenuation, and hypot makes the result independent
    // of phase.
    return Db(2 * std::hypot(c, s) / gain / amplitude);
}

double ThdNoiseDb(std::span<const std::int16_t> x, int rate, double hz) {
    const Fit fit = FitTone(x, rate, hz);
    double residual = 0;
    for (std::size_t i = 0; i < fit.n; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / rate;
        // The offset is taken out with the tone, so it does not count as noise.
        const double r = x[i] - fit.dc - fit.c * std::cos(w) - fit.s * std::sin(w);
        residual += r * r;
    }
    // The fit gives a peak; the residual is an RMS, so the tone is brought to RMS too.
    const double toneRms = std::hypot(fit.c, fit.s) / std::sqrt(2.0);
    return Db(std::sqrt(residual / double(fit.n)) / toneRms);
}

}  // namespace gyrola::listen
