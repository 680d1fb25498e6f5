// MP3 test fixtures made at test time from synthesised audio: nothing copyrighted, nothing
// downloaded. Encoded with lame; tagged by our own writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/audio/id3_writer.h"

namespace gyrola::fixtures {

struct Mp3Spec {
    int rate = 44100;
    int channels = 2;
    std::int64_t frames = 441000;                             // source frames encoded
    std::vector<std::string> lameArgs{"-b", "128", "--cbr"};  // how lame encodes them
    double toneHz = 440.0;                                    // a sine at half full scale
    TagText tags{};                // written as an ID3v2.3 tag when any text is set
    std::size_t pictureBytes = 0;  // adds a picture of this size to the ID3v2.3 tag
    bool id3v1 = false;            // appends an ID3v1 tag with the same texts
};

/// The source audio a spec describes (interleaved 16-bit samples).
std::vector<std::int16_t> Synthesize(const Mp3Spec& spec);

/// Encodes the described audio into `path`, with its tags. Throws std::runtime_error on failure.
void MakeMp3(const std::filesystem::path& path, const Mp3Spec& spec);

/// Makes the standard set of fixtures in `dir` (kept there and reused by later calls; safe
/// when several test processes ask at once) and returns each one's path by name:
/// cbr_44k_stereo, vbr_44k_stereo, cbr_22k_mono, cbr_32k_stereo, cbr_48k_stereo,
/// exact_59999ms_48k, empty, truncated, text, big_picture, damaged, no_xing.
std::map<std::string, std::filesystem::path> MakeStandardSet(const std::filesystem::path& dir);

}  // namespace gyrola::fixtures
