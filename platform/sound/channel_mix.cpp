/*
 * Brings audio of differing channel counts down to interleaved stereo floats. Both entry points
 * wrap their layout, interleaved or planar, in a small accessor and pass it to one shared mixer.
 * That mixer copies mono to both sides, passes stereo through, and weights three to eight channels
 * by gains derived from a table of speaker sides. Nothing is kept between calls.
 */
#include "sound/channel_mix.h"

#include <array>
#include <cmath>

namespace gyrola::device::sound {

namespace {

constexpr int kMostChannels = 8;
// One over the square root of two: a centre channel gives half its power to each side.
constexpr float kMinus3Db = 0.70710678f;

struct Gains {
    std::array<float, kMostChannels> left{};
    std::array<float, kMostChannels> right{};
};

// The side each channel goes to: 'L', 'R', 'C' (both at -3 dB) or '-' (left out, the LFE), by
// channel count, for files of three to eight channels.
const char* Sides(int channels, ChannelOrder order) {
    // Indexed by channel count. The entries below three are empty because Mix handles mono and
    // stereo itself.
    static constexpr std::array<const char*, kMostChannels + 1> kWave{
        "", "", "", "LRC", "LRLR", "LRCLR", "LRC-LR", "LRC-CLR", "LRC-LRLR"};
    static constexpr std::array<const char*, kMostChannels + 1> kVorbis{
        "", "", "", "LCR", "LRLR", "LCRLR", "LCRLR-", "LCRLRC-", "LCRLRLR-"};
    return (order == ChannelOrder::kWave ? kWave : kVorbis)[static_cast<std::size_t>(channels)];
}

// For six channels in wave order, "LRC-LR", the left side sums 1 + 0.707 + 1 = 2.707, so a left
// channel ends at about 0.369 and the centre at 0.261. Input within -1 to 1 therefore stays within
// it, rounding aside.
Gains MixGains(int channels, ChannelOrder order) {
    Gains gains;
    const char* sides = Sides(channels, order);
    float leftSum = 0;
    for (int c = 0; c < channels; ++c) {
        const float l = sides[c] == 'L' ? 1.0f : sides[c] == 'C' ? kMinus3Db : 0.0f;
        const float r = sides[c] == 'R' ? 1.0f : sides[c] == 'C' ? kMinus3Db : 0.0f;
        gains.left[static_cast<std::size_t>(c)] = l;
        gains.right[static_cast<std::size_t>(c)] = r;
        leftSum += l;
    }
    // Each side sums the same gains: scaled so that they add up to one.
    for (int c = 0; c < channels; ++c) {
        gains.left[static_cast<std::size_t>(c)] /= leftSum;
        gains.right[static_cast<std::size_t>(c)] /= leftSum;
    }
    return gains;
}

template <typename Sample>
void Mix(Sample sample, int channels, ChannelOrder order, std::size_t frames,
         std::span<float> out) {
    if (channels == 1) {
        // Runs backwards so that `out` may share its start with the mono input: frame f writes 2f
        // and 2f + 1, which never hits a lower frame still to be read.
        for (std::size_t f = frames; f-- > 0;) {
            const float v = sample(f, 0);
            out[2 * f] = v;
            out[2 * f + 1] = v;
        }
        return;
    }
    if (channels == 2) {
        for (std::size_t f = 0; f < frames; ++f) {
            out[2 * f] = sample(f, 0);
            out[2 * f + 1] = sample(f, 1);
        }
        return;
    }
    // Beyond eight channels there is no table: the first two are taken as left and right and the
    // rest are dropped.
    const int used = channels > kMostChannels ? 2 : channels;
    const Gains gains = used == 2 ? Gains{{1, 0}, {0, 1}} : MixGains(used, order);
    for (std::size_t f = 0; f < frames; ++f) {
        float l = 0;
        float r = 0;
        for (int c = 0; c < used; ++c) {
            const float v = sample(f, c);
            l += v * gains.left[static_cast<std::size_t>(c)];
            r += v * gains.right[static_cast<std::size_t>(c)];
        }
        out[2 * f] = l;
        out[2 * f + 1] = r;
    }
}

}  // namespace

// `in` must hold frames * channels samples and `out` 2 * frames; neither is checked.
void ToStereo(std::span<const float> in, int channels, ChannelOrder order, std::size_t frames,
              std::span<float> out) {
    const auto stride = static_cast<std::size_t>(channels);
    Mix([&](std::size_t f, int c) { return in[f * stride + static_cast<std::size_t>(c)]; },
        channels, order, frames, out);
}

// The number of planes is the channel count, and each plane must hold at least `frames` samples.
void PlanarToStereo(std::span<const float* const> planes, ChannelOrder order, std::size_t frames,
                    std::span<float> out) {
    Mix([&](std::size_t f, int c) { return planes[static_cast<std::size_t>(c)][f]; },
        static_cast<int>(planes.size()), order, frames, out);
}

}  // namespace gyrola::device::sound
