// An album of three formats at two rates, as a library holds them side by side: an MP3 at
// 44.1 kHz, a FLAC at 48 kHz and an Opus file, each a tone of its own whose phase runs on from
// the last, each cut in mid-swing; and what a recording of it at 44.1 kHz tells: the tones in
// their order, silence, and how far the FLAC, heard through the rate conversion, stands from
// its tone, its first and last frames included. The lossy formats' own edges (an encoder's
// approximation of a tone cut off) are theirs; the lossless one shows what the player adds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace gyrola::test {

/// The tones of the tracks, in order, in Hz, at half scale; and how long each lasts: short, so
/// that a recording of the album in real time is soon done.
inline constexpr int kMixedTones[] = {441, 551, 661};
inline constexpr double kMixedTrackSeconds = 1.2;
inline constexpr double kMixedAlbumSeconds = 3 * kMixedTrackSeconds;
/// How far the FLAC heard at 44.1 kHz may stand from its tone: its 16 bits and the rate
/// conversion's own error.
inline constexpr int kMixedFlacError = 8;

/// The three tracks ("01 Tone.mp3", "02 Tone.flac", "03 Tone.opus"), made once in the build
/// folder's fixtures.
std::vector<std::filesystem::path> MixedAlbum();

struct MixedHeard {
    std::vector<int> tones;      // the tones heard from the first sound on, in order
    std::size_t longestGap = 0;  // the longest run of silent frames within the album
    int flacError = 0;           // the FLAC's largest difference from its tone
    std::size_t frames = 0;      // from the first sound to the last
};

/// What the left channel `heard` at `rate` holds of the album.
MixedHeard HearMixedAlbum(std::span<const std::int16_t> heard, int rate);

}  // namespace gyrola::test
