// Rate conversion: exact frame counts, a flat pass band, images and aliases far below hearing,
// and a clean start after a reset; and the ready buffer that a sound card's thread copies from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "sound/output.h"
#include "sound/resampler.h"

namespace gyrola::device::sound {
namespace {

std::vector<float> Sine(int rate, double hz, std::size_t frames) {
    std::vector<float> out(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
        out[2 * i] = v;
        out[2 * i + 1] = -v;
    }
    return out;
}

// Feeds `input` in uneven chunks, as a decoder does, and collects every output frame.
std::vector<float> Convert(Resampler& resampler, const std::vector<float>& input) {
    std::vector<float> out;
    std::vector<float> room;
    const std::size_t frames = input.size() / 2;
    for (std::size_t fed = 0, chunk = 1; fed < frames; chunk = chunk * 3 % 1153 + 1) {
        const std::size_t n = std::min(chunk, frames - fed);
        room.resize(2 * resampler.Room(n));
        const std::size_t made = resampler.Convert(std::span(input).subspan(2 * fed, 2 * n), room);
        out.insert(out.end(), room.begin(), room.begin() + 2 * static_cast<long>(made));
        fed += n;
    }
    room.resize(2 * 1024);
    for (std::size_t made = 1; made > 0;) {
        made = resampler.Drain(room);
        out.insert(out.end(), room.begin(), room.begin() + 2 * static_cast<long>(made));
    }
    return out;
}

// The left channel's amplitude at `hz` and what is left of it without that tone, both relative
// to the input's 0.5, over the middle half of `out`.
struct Fit {
    double gain;
    double residual;
};
Fit FitTone(const std::vector<float>& out, int rate, double hz) {
    const std::size_t n = out.size() / 2;
    double c = 0;
    double s = 0;
    const std::size_t from = n / 4;
    // Whole periods of the fit frequency, so that sine and cosine are orthogonal over them.
    const std::size_t to =
        from + static_cast<std::size_t>(std::floor(double(n / 2) * hz / rate) * rate / hz);
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / rate;
        c += out[2 * i] * std::cos(w);
        s += out[2 * i] * std::sin(w);
    }
    c *= 2.0 / double(to - from);
    s *= 2.0 / double(to - from);
    double residual = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / rate;
        const double r = out[2 * i] - c * std::cos(w) - s * std::sin(w);
        residual += r * r;
    }
    return {std::hypot(c, s) / 0.5, std::sqrt(2 * residual / double(to - from)) / 0.5};
}

TEST(SoundResamplerTest, EqualRatesPassAndCountsAreExactForEveryRatio) {
    EXPECT_TRUE(Resampler(44100, 44100).passes());
    const std::vector<std::pair<int, int>> ratios = {{44100, 22050}, {48000, 22050}, {32000, 22050},
                                                     {22050, 44100}, {44100, 48000}, {11025, 48000},
                                                     {8000, 192000}, {48000, 44100}};
    for (const auto& [src, dst] : ratios) {
        Resampler resampler(src, dst);
        ASSERT_FALSE(resampler.passes());
        const std::size_t frames = static_cast<std::size_t>(src) + 77;
        const auto out = Convert(resampler, Sine(src, 1000, frames));
        EXPECT_EQ(std::int64_t(out.size() / 2), resampler.OutputFrames(std::int64_t(frames)))
            << src << "->" << dst;
        // In phase: the same sine at the new rate, right and left.
        const Fit fit = FitTone(out, dst, 1000);
        EXPECT_NEAR(fit.gain, 1.0, 1e-4) << src << "->" << dst;
        EXPECT_LT(fit.residual, 1e-5) << src << "->" << dst;
    }
}

TEST(SoundResamplerTest, PassBandIsFlatTo20kHzAndImagesAreBelow100dB) {
    // Between the CD rate and a sound card's 48 kHz, both ways, and down to the handheld's
    // rate: every tone the lower rate holds comes out at its level within 0.1 dB with nothing
    // else beside it; one it cannot hold leaves nothing at all.
    struct Case {
        int src;
        int dst;
        double hz;
    };
    std::vector<Case> cases;
    for (double hz : {1000.0, 10000.0, 15000.0, 19000.0, 20000.0}) {
        cases.push_back({44100, 48000, hz});
        cases.push_back({48000, 44100, hz});
    }
    for (double hz = 11000; hz <= 20000; hz += 1000) {
        cases.push_back({44100, 48000, hz});
        cases.push_back({44100, 22050, hz});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + "->" + std::to_string(c.dst) + " at " +
                     std::to_string(int(c.hz)) + " Hz");
        Resampler resampler(c.src, c.dst);
        const auto out = Convert(resampler, Sine(c.src, c.hz, static_cast<std::size_t>(c.src)));
        if (c.hz < 0.45 * c.dst) {
            const Fit fit = FitTone(out, c.dst, c.hz);
            EXPECT_NEAR(20 * std::log10(fit.gain), 0, 0.1);
            EXPECT_LT(20 * std::log10(fit.residual), -100);
        } else if (c.hz > 0.5 * c.dst) {
            EXPECT_LT(20 * std::log10(FitTone(out, c.dst, c.dst - c.hz).residual + 1e-12), -100);
        }
    }
}

TEST(SoundResamplerTest, ResetStartsOverAsIfNew) {
    const auto input = Sine(48000, 440, 20000);
    Resampler fresh(48000, 44100);
    const auto expected = Convert(fresh, input);
    Resampler reused(48000, 44100);
    Convert(reused, Sine(48000, 3000, 5000));
    reused.Reset();
    EXPECT_EQ(Convert(reused, input), expected);
}

TEST(SoundOutputTest, PullCopiesWhatIsReadyAndPlaysSilenceForTheRest) {
    Output output(8);
    const std::vector<std::int16_t> samples = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
    output.Write(samples);
    EXPECT_EQ(output.buffered(), 6);
    std::vector<std::int16_t> pulled(8, 99);
    output.Pull(pulled.data(), 4);
    EXPECT_EQ(pulled, (std::vector<std::int16_t>{1, -1, 2, -2, 3, -3, 4, -4}));
    output.Write(samples);  // wraps around the ring
    output.Pull(pulled.data(), 4);
    EXPECT_EQ(pulled, (std::vector<std::int16_t>{5, -5, 6, -6, 1, -1, 2, -2}));
    EXPECT_EQ(output.Discard(), 8);
    output.Pull(pulled.data(), 4);
    EXPECT_EQ(pulled, std::vector<std::int16_t>(8, 0));
    EXPECT_EQ(output.heard(), 8);  // silence for lack of sound is not counted
}

}  // namespace
}  // namespace gyrola::device::sound
