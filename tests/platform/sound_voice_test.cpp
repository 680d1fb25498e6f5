// A voice keeps its frames in a ring that the mix moves along: frames made in pieces of any
// size and forgotten behind the mix come back in order wherever they wrap, alone or mixed
// with another voice, and however far ahead they are made.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/mixer.h"
#include "sound/voice.h"

namespace gyrola::device::sound {
namespace {

constexpr std::int64_t kFrames = 200000;

// The 16-bit value of channel `c` of frame `f`: each sample distinct from its neighbours.
std::int16_t Value(std::int64_t frame, int c) {
    return static_cast<std::int16_t>((frame * 7 + c * 3) % 60001 - 30000);
}

// Feeds a voice as a stream does: pieces of uneven sizes, some taking less than the room they
// asked for, one larger than all before it.
class Feeder {
  public:
    explicit Feeder(std::vector<std::size_t> pieces) : pieces_(std::move(pieces)) {}

    void MakeUpTo(Voice& voice, std::int64_t upTo) {
        while (voice.made() < upTo) {
            const std::size_t asked = pieces_[next_++ % pieces_.size()];
            const std::size_t made = asked - asked / 3;
            const std::span<float> room = voice.Room(asked);
            for (std::size_t i = 0; i < made; ++i) {
                const std::int64_t frame = voice.made() + static_cast<std::int64_t>(i);
                room[2 * i] = Value(frame, 0) / 32768.0f;
                room[2 * i + 1] = Value(frame, 1) / 32768.0f;
            }
            voice.Commit(made);
        }
    }

  private:
    std::vector<std::size_t> pieces_;
    std::size_t next_ = 0;
};

// Plays `voices` through a mixer in blocks of uneven sizes, each made `lead` frames ahead of
// the mix and forgotten once mixed.
std::vector<std::int16_t> Play(std::span<Voice* const> voices, std::span<Feeder> feeders,
                               std::int64_t lead) {
    Mixer mixer;
    std::vector<std::int16_t> out(2 * kFrames);
    constexpr std::array<std::int64_t, 3> kBlocks = {1024, 999, 4096};
    std::size_t b = 0;
    for (std::int64_t at = 0; at < kFrames;) {
        const std::int64_t block = std::min(kBlocks[b++ % kBlocks.size()], kFrames - at);
        for (std::size_t v = 0; v < voices.size(); ++v) {
            feeders[v].MakeUpTo(*voices[v], at + block + lead);
        }
        mixer.Mix(voices, at,
                  std::span(out).subspan(2 * static_cast<std::size_t>(at),
                                         2 * static_cast<std::size_t>(block)));
        for (Voice* voice : voices) voice->Forget(at + block);
        at += block;
    }
    return out;
}

TEST(SoundVoiceTest, FramesComeBackInOrderWhereverTheRingWraps) {
    for (const std::int64_t lead : {11025, 70000}) {
        SCOPED_TRACE(lead);
        // As decoded at unity gain: the frames themselves, bit for bit.
        Voice voice(0, 1.0f, true);
        std::array<Feeder, 1> feeder = {Feeder({1152, 1, 700, 5000, 3})};
        const std::array<Voice*, 1> voices = {&voice};
        const auto heard = Play(voices, feeder, lead);
        for (std::int64_t f = 0; f < kFrames; ++f) {
            ASSERT_EQ(heard[2 * f], Value(f, 0)) << f;
            ASSERT_EQ(heard[2 * f + 1], Value(f, 1)) << f;
        }
    }
}

TEST(SoundVoiceTest, TwoVoicesWrappingApartMixAsOne) {
    // Two halves of the same sound, made in pieces that wrap at different places, sum to the
    // whole, dithered as the whole alone is.
    Voice first(0, 0.5f, false);
    Voice second(0, 0.5f, false);
    std::array<Feeder, 2> feeders = {Feeder({1152, 700, 3}), Feeder({1, 5000, 1152, 20000})};
    const std::array<Voice*, 2> halves = {&first, &second};
    Voice whole(0, 1.0f, false);
    std::array<Feeder, 1> wholeFeeder = {Feeder({1152})};
    const std::array<Voice*, 1> alone = {&whole};
    EXPECT_EQ(Play(halves, feeders, 11025), Play(alone, wholeFeeder, 11025));
}

}  // namespace
}  // namespace gyrola::device::sound
