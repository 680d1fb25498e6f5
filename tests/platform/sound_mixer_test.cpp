// The mix as heard: a file at the output's rate at full volume comes out bit for bit as the
// decoder's own 16-bit decode (mpg123's command line; to its last bit on ARM, whose decoder
// rounds its float and 16-bit outputs apart), with no dither; any other gain is
// dithered by no more than a step either way around the exact product.
#include <cstdio>
#include <limits>
#include <random>

#include "sound/vector_kernels.h"
#include "sound_test_support.h"

namespace gyrola::test {
namespace {

constexpr int kRate = 44100;

// The 16-bit samples that mpg123 decodes `file` to, as its command line writes them.
std::vector<std::int16_t> Mpg123Decode(const std::filesystem::path& file) {
    std::vector<std::int16_t> samples;
    const std::string command = "mpg123 -q -s '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return samples;
    std::int16_t buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, sizeof buffer[0], 4096, pipe)) > 0;) {
        samples.insert(samples.end(), buffer, buffer + n);
    }
    pclose(pipe);
    return samples;
}

class SoundMixerTest : public SoundTest {
  protected:
    void SetUp() override { Boot(SoundTestHost::Output::Clock, true, kRate); }

    // Plays `fixture` from its start at `volume` until it has ended; what was heard of it.
    std::vector<std::int16_t> PlayWhole(const std::string& fixture, int volume) {
        FSOUND_STREAM* stream = OpenFixture(fixture);
        const std::size_t from = host_->heard().size();
        const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
        FSOUND_SetVolume(channel, volume);
        Run(static_cast<std::uint32_t>(FSOUND_Stream_GetLengthMs(stream)) + 100);
        const auto heard = host_->heard();
        return {heard.begin() + static_cast<long>(from), heard.end()};
    }
};

TEST_F(SoundMixerTest, AFileAtTheMixRateIsHeardBitForBitAsDecoded) {
    for (const char* fixture : {"cbr_44k_stereo", "vbr_44k_stereo"}) {
        SCOPED_TRACE(fixture);
        const auto decoded = Mpg123Decode(SoundFixtures().at(fixture));
        ASSERT_EQ(decoded.size(), 2u * 441000);
        auto heard = PlayWhole(fixture, 255);
        ASSERT_GE(heard.size(), decoded.size());
        EXPECT_LE(LargestDifference(decoded, heard), kDecoderLastBits);
        EXPECT_TRUE(std::all_of(heard.begin() + static_cast<long>(decoded.size()), heard.end(),
                                [](std::int16_t s) { return s == 0; }));
    }
}

TEST_F(SoundMixerTest, OtherGainsAreDitheredWithinAStepOfTheExactProduct) {
    const auto decoded = Mpg123Decode(SoundFixtures().at("cbr_44k_stereo"));
    const auto heard = PlayWhole("cbr_44k_stereo", 127);
    ASSERT_GE(heard.size(), decoded.size());
    const double gain = 127.0 / 255;
    std::size_t changed = 0;
    double sum = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        // The decoder's own rounding adds half a step before the gain; dither one more.
        const double error = heard[i] - decoded[i] * gain;
        ASSERT_LE(std::abs(error), 1 + 0.5 * gain + 0.5) << i;
        changed += heard[i] != std::lround(decoded[i] * gain);
        sum += error;
    }
    // Dither, not rounding: many samples move off the nearest step, and on the whole by nothing.
    EXPECT_GT(changed, decoded.size() / 4);
    EXPECT_LT(std::abs(sum / double(decoded.size())), 0.05);
}

TEST(SoundKernelTest, TheVectorLoopConvertsAsEachSampleAlone) {
    // A call for one sample runs the plain loop; a long one runs the processor's vectors.
    std::vector<float> in(4099);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(-1.5f, 1.5f);
    for (float& sample : in) sample = level(random);
    // Ties, levels that clip even at the lowest scale, as a mix of many channels may, and what a
    // hostile stream may decode to: far beyond any int, infinities, no number at all.
    const float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {0.0f,
                           1.0f,
                           -1.0f,
                           0.5f / 32768,
                           2.5f / 32768,
                           -2.5f / 32768,
                           40.0f,
                           -40.0f,
                           1e10f,
                           -1e10f,
                           inf,
                           -inf,
                           std::numeric_limits<float>::quiet_NaN()};
    std::copy(std::begin(edges), std::end(edges), in.begin() + 100);
    const device::sound::VectorKernels kernels = device::sound::SelectKernels();
    for (const float scale : {32768.0f, 32768.0f * 127 / 255, 32768.0f * 48}) {
        SCOPED_TRACE(scale);
        const std::uint64_t first = 0xFFFFF000u;  // the place on the timeline passes 2^32
        std::vector<std::int16_t> whole(in.size());
        kernels.toPcmDithered(in.data(), scale, first, whole.data(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            std::int16_t alone = 0;
            kernels.toPcmDithered(&in[i], scale, first + i, &alone, 1);
            ASSERT_EQ(whole[i], alone) << i;
        }
        // Far beyond full scale clips with its sign; no number at all is silence, but for dither.
        const std::size_t far = 100 + 8;
        EXPECT_EQ(whole[far], 32767);
        EXPECT_EQ(whole[far + 1], -32768);
        EXPECT_EQ(whole[far + 2], 32767);
        EXPECT_EQ(whole[far + 3], -32768);
        EXPECT_LE(std::abs(whole[far + 4]), 1);
    }
}

}  // namespace
}  // namespace gyrola::test
