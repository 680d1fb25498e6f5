// Every channel count made into stereo: mono to both sides, stereo as it is, more channels
// mixed down by each format's order, never above full scale.
#include <gtest/gtest.h>

#include <vector>

#include "sound/channel_mix.h"

namespace gyrola::device::sound {
namespace {

// One row of the table: a single frame with one sample per channel, in the order that the format
// stores them.
struct Case {
    const char* what;
    int channels;
    ChannelOrder order;
    std::vector<float> frame;  // one frame in
    float left;                // what each side makes of it
    float right;
};

TEST(SoundChannelMixTest, EachLayoutGoesToItsSides) {
    // The centre's weight, one over the square root of two. A side of a 3.0 layout sums its own
    // channel at 1 and the centre at c, then divides by 1 + c to stay within full scale: a lone
    // centre gives 0.707 / 1.707, about 0.414, and a lone right about 0.586.
    constexpr float c = 0.70710678f;
    const Case cases[] = {
        {"mono", 1, ChannelOrder::kWave, {0.5f}, 0.5f, 0.5f},
        {"stereo", 2, ChannelOrder::kVorbis, {0.25f, -0.5f}, 0.25f, -0.5f},
        {"wave 3.0: centre on both", 3, ChannelOrder::kWave, {0, 0, 1}, c / (1 + c), c / (1 + c)},
        {"vorbis 3.0: centre second",
         3,
         ChannelOrder::kVorbis,
         {0, 1, 0},
         c / (1 + c),
         c / (1 + c)},
        {"vorbis 3.0: right third", 3, ChannelOrder::kVorbis, {0, 0, 1}, 0, 1 / (1 + c)},
        {"wave 5.1: the LFE is left out", 6, ChannelOrder::kWave, {0, 0, 0, 1, 0, 0}, 0, 0},
        {"vorbis 5.1: the LFE is last", 6, ChannelOrder::kVorbis, {0, 0, 0, 0, 0, 1}, 0, 0},
        {"wave 5.1: full scale everywhere stays full scale",
         6,
         ChannelOrder::kWave,
         {1, 1, 1, 1, 1, 1},
         1,
         1},
        {"vorbis 7.1: full scale everywhere stays full scale",
         8,
         ChannelOrder::kVorbis,
         {1, 1, 1, 1, 1, 1, 1, 1},
         1,
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<float> out(2);
        ToStereo(k.frame, k.channels, k.order, 1, out);
        EXPECT_NEAR(out[0], k.left, 1e-6);
        EXPECT_NEAR(out[1], k.right, 1e-6);
        std::vector<const float*> planes;
        // With one frame, each plane is a single sample, so its address in the frame will do. The
        // loop variable must stay a reference, or the pointers would outlive a copy.
        for (const float& v : k.frame) planes.push_back(&v);
        std::vector<float> fromPlanes(2);
        PlanarToStereo(planes, k.order, 1, fromPlanes);
        // Compared exactly, without the tolerance above: both entry points must give identical
        // samples.
        EXPECT_EQ(fromPlanes, out);
    }
}

TEST(SoundChannelMixTest, MonoWidensInPlace) {
    // Sized for the output, with the three mono samples in front. Widening from the front would
    // write 0.1 over the 0.2 before it was read.
    std::vector<float> buffer = {0.1f, 0.2f, 0.3f, 0, 0, 0};
    ToStereo(buffer, 1, ChannelOrder::kWave, 3, buffer);
    EXPECT_EQ(buffer, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f}));
}

}  // namespace
}  // namespace gyrola::device::sound
