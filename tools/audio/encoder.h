// MP3 encoding with the lame command-line encoder (Debian's lame package).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/audio/wav.h"

namespace gyrola::fixtures {

/// Encodes `pcm` into the MP3 file `out` with lame and the given options (e.g. "-b", "128").
/// No shell is involved. Throws std::runtime_error when lame is missing or fails.
void EncodeMp3(const Pcm& pcm, const std::filesystem::path& out,
               const std::vector<std::string>& lameArgs);

}  // namespace gyrola::fixtures
