// An album of three formats at two rates, as a library holds them side by side: an MP3 at
// 44.1 kHz, a FLAC at 48 kHz and an Opus file, each a tone of its own whose phase runs on from
// the last, so that the joined album has no step but a tone's own wherever it is cut; and what
// a recording of it tells: the tones in their order, silence and steps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace gyrola::test {

/// The tones of the tracks, in order, in Hz; each lasts two seconds, at half scale.
inline constexpr int kMixedTones[] = {441, 551, 661};
/// The largest step between neighbouring frames of the highest tone heard at 44.1 kHz, and a
/// little for what the lossy formats and the rate conversion change.
inline constexpr int kMixedLargestStep = 1543 + 200;

/// The three tracks ("01 Tone.mp3", "02 Tone.flac", "03 Tone.opus"), made once in the build
/// folder's fixtures.
std::vector<std::filesystem::path> MixedAlbum();

struct MixedHeard {
    std::vector<int> tones;      // the tones heard from the first sound on, in order
    std::size_t longestGap = 0;  // the longest run of silent frames within the album
    int largestStep = 0;         // between neighbouring frames, within the album
    std::size_t frames = 0;      // from the first sound to the last
};

/// What the left channel `heard` at `rate` holds of the album.
MixedHeard HearMixedAlbum(std::span<const std::int16_t> heard, int rate);

}  // namespace gyrola::test
