// An album cut from one recording: each part encoded alone, with its exact LAME header, so that
// a player that joins the tracks without a gap gives back the recording unbroken.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/audio/wav.h"

namespace gyrola::fixtures {

struct AlbumSpec {
    std::vector<std::int64_t> parts;                          // frames of each track, in order
    std::vector<std::string> lameArgs{"-b", "320", "--cbr"};  // how lame encodes each
};

/// Three tracks of lengths that are no whole number of MPEG frames: each join falls inside a
/// frame, where encoder delay and padding must be cut exactly.
AlbumSpec OddAlbum(int rate);
/// Three tracks of whole MPEG frames (1,152 samples).
AlbumSpec ExactAlbum(int rate);

/// Encodes the parts of `source` (which holds at least their sum) as "01 Part.mp3",
/// "02 Part.mp3", ... in `folder`, made there once and kept; returns their paths in order.
/// Safe when several processes ask at once. Throws std::runtime_error when lame fails.
std::vector<std::filesystem::path> CutAlbum(const Pcm& source, const AlbumSpec& album,
                                            const std::filesystem::path& folder);

}  // namespace gyrola::fixtures
