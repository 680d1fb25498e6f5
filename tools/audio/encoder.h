// Encoding with Debian's command-line encoders: lame for MP3, and for the other formats flac,
// oggenc, opusenc and ffmpeg.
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

/// Writes `pcm` as a WAV beside `out`, then runs `command` with every "{in}" replaced by that
/// WAV's path and every "{out}" by `out` (e.g. {"flac", "-s", "-f", "-o", "{out}", "{in}"}),
/// and removes the WAV. No shell is involved. Throws std::runtime_error when the program is
/// missing (naming `package`, the Debian package that has it) or fails.
void EncodeWith(const Pcm& pcm, const std::filesystem::path& out, std::vector<std::string> command,
                const std::string& package);

/// Runs `command` as it is, no shell involved; throws std::runtime_error as EncodeWith does.
void RunTool(std::vector<std::string> command, const std::string& package);

}  // namespace gyrola::fixtures
