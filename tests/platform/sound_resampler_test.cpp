// Rate conversion: exact frame counts, a flat pass band, suppressed aliases and seamless
// restarts; and the ready buffer that a sound card's thread copies from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "sound/output.h"
#include "sound/resampler.h"

namespace gyrola::device::sound {
namespace {

std::vector<float> Sine(int rate, double hz, std::size_t frames, std::size_t first = 0) {
    std::vector<float> out(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * hz * double(first + i) / rate));
        out[2 * i] = v;
        out[2 * i + 1] = -v;
    }
    return out;
}

// Feeds `input` in uneven chunks, as a decoder does, and collects every output frame. With
// `inPlace` each chunk is written into the resampler's room first, as the decoder writes it.
std::vector<float> Convert(Resampler& resampler, const std::vector<float>& input, bool finish,
                           bool inPlace = false) {
    std::vector<float> out;
    std::size_t fed = 0;
    const std::size_t frames = input.size() / 2;
    for (std::size_t chunk = 1; fed < frames; chunk = chunk * 3 % 1153 + 1) {
        const std::size_t n = std::min(chunk, frames - fed);
        const auto chunkSamples = std::span(input).subspan(2 * fed, 2 * n);
        if (inPlace) {
            const std::span<float> room = resampler.Room(n);
            std::copy(chunkSamples.begin(), chunkSamples.end(), room.begin());
            resampler.Feed(room);
        } else {
            resampler.Feed(chunkSamples);
        }
        fed += n;
        std::vector<float> block(2 * resampler.Ready());
        out.insert(out.end(), block.begin(),
                   block.begin() + 2 * resampler.Produce(block.data(), block.size() / 2));
    }
    if (finish) resampler.Finish();
    std::vector<float> block(2 * resampler.Ready());
    out.insert(out.end(), block.begin(),
               block.begin() + 2 * resampler.Produce(block.data(), block.size() / 2));
    return out;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(s[2 * i]) * s[2 * i];
    return std::sqrt(sum / double(to - from));
}

TEST(SoundResamplerTest, InputWrittenInPlaceConvertsExactlyAsACopiedOne) {
    for (const auto& [src, dst] :
         std::vector<std::pair<int, int>>{{44100, 22050}, {48000, 22050}, {44100, 44100}}) {
        const auto input = Sine(src, 440, 3 * static_cast<std::size_t>(src) + 5);
        Resampler copied(src, dst);
        Resampler inPlace(src, dst);
        EXPECT_EQ(Convert(copied, input, true), Convert(inPlace, input, true, true))
            << src << "->" << dst;
    }
}

TEST(SoundResamplerTest, CountsArePassBandFlatAndInPhaseForEveryRatio) {
    const std::vector<std::pair<int, int>> ratios = {{44100, 22050}, {48000, 22050}, {32000, 22050},
                                                     {22050, 44100}, {44100, 44100}, {11025, 48000},
                                                     {8000, 22050},  {24000, 44100}};
    for (const auto& [src, dst] : ratios) {
        const std::size_t frames = static_cast<std::size_t>(src) + 77;
        Resampler resampler(src, dst);
        const auto out = Convert(resampler, Sine(src, 1000, frames), true);
        const std::size_t expected = (frames * dst + src - 1) / src;
        ASSERT_EQ(out.size() / 2, expected) << src << "->" << dst;
        EXPECT_TRUE(resampler.Drained());
        // Away from the edges the output is the same sine at the new rate, right and left.
        double worst = 0;
        const auto ideal = Sine(dst, 1000, expected);
        for (std::size_t i = expected / 4; i < expected * 3 / 4; ++i) {
            worst = std::max(worst, std::abs(double(out[2 * i]) - ideal[2 * i]));
            worst = std::max(worst, std::abs(double(out[2 * i + 1]) - ideal[2 * i + 1]));
        }
        EXPECT_LT(worst, 2e-3) << src << "->" << dst;
    }
}

TEST(SoundResamplerTest, TonesAboveTheNewNyquistRateAreSuppressed) {
    for (const auto& [src, hz] :
         std::vector<std::pair<int, double>>{{44100, 15000}, {48000, 14000}, {32000, 12500}}) {
        Resampler resampler(src, 22050);
        const auto out = Convert(resampler, Sine(src, hz, static_cast<std::size_t>(src)), true);
        const std::size_t n = out.size() / 2;
        EXPECT_LT(Rms(out, n / 4, n * 3 / 4), 0.354 * 1e-3) << src << " Hz " << hz;  // -60 dB
    }
}

TEST(SoundResamplerTest, RestartWithHistoryContinuesSeamlessly) {
    for (const auto& [src, dst] :
         std::vector<std::pair<int, int>>{{44100, 22050}, {48000, 22050}}) {
        const std::size_t frames = 20000;
        Resampler whole(src, dst);
        const auto reference = Convert(whole, Sine(src, 440, frames), true);
        // Stop at an output frame whose source frame is whole, restart there with history.
        const std::size_t outAt = 147 * 20;
        const std::size_t srcAt = outAt * src / dst;
        Resampler restarted(src, dst);
        restarted.Reset(restarted.lookBack());
        const auto tail = Convert(
            restarted,
            Sine(src, 440, frames - srcAt + restarted.lookBack(), srcAt - restarted.lookBack()),
            true);
        ASSERT_EQ(tail.size() + 2 * outAt, reference.size());
        for (std::size_t i = 0; i < tail.size(); ++i) {
            ASSERT_NEAR(tail[i], reference[2 * outAt + i], 1e-6) << i;
        }
    }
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
