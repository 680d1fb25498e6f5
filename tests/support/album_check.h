// Checks a recording of an album against mpg123's own decode of its tracks, joined: what
// gapless playback must sound like. Found sample for sample at one gain, the album played
// with no silence, no lost or repeated sample and its exact length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tools/audio/album.h"

namespace gyrola::test {

/// The rate of the albums made for the tests, that of most music, and their sine's pitch.
constexpr int kAlbumRate = 44100;
constexpr double kAlbumToneHz = 441.0;

/// The tracks of `album` cut from one sine at half scale sampled at `rate`, made once in the
/// build folder's fixtures under `name`.
std::vector<std::filesystem::path> SineAlbum(const fixtures::AlbumSpec& album,
                                             const std::string& name, int rate = kAlbumRate);

/// What mpg123's command line decodes a file to: its rate, and the left channel.
struct Decoded {
    int rate = 0;
    std::vector<std::int16_t> left;
};
Decoded Mpg123Decode(const std::filesystem::path& file);

/// The left channel of what mpg123's command line decodes `tracks` to, one after the other.
std::vector<std::int16_t> DecodeJoined(const std::vector<std::filesystem::path>& tracks);

/// The left channel of interleaved stereo samples.
std::vector<std::int16_t> Left(std::span<const std::int16_t> stereo);

/// The largest difference between neighbouring samples of `x`: a click's mark.
int LargestStep(std::span<const std::int16_t> x);

struct AlbumHeard {
    bool found = false;
    std::size_t at = 0;  // the recording's frame where the album starts
    double gain = 0;     // its level against the decode
    double worst = 0;    // the largest difference from the decode at that gain, in steps
    int outside = 0;     // the loudest sample before and after it
};

/// Where `album` lies in `heard` (left channels both), searched near the first sound.
AlbumHeard FindAlbum(std::span<const std::int16_t> heard, std::span<const std::int16_t> album);

/// A stretch of a recording equal, sample for sample, to a stretch of a decode.
struct Match {
    std::size_t heard = 0;    // where it starts in the recording
    std::size_t decoded = 0;  // and in the decode
    std::size_t frames = 0;
};

/// The stretches of `heard` at least `least` frames long that equal a stretch of `decoded`
/// (left channels both), in order: a decode with no two stretches alike (a sweep) tells where
/// each part of the recording came from.
std::vector<Match> FindMatches(std::span<const std::int16_t> heard,
                               std::span<const std::int16_t> decoded, std::size_t least);

}  // namespace gyrola::test
