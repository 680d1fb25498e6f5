// What each format's own command-line decoder makes of a file: the reference that tests and the
// listening figures hold the player's sound against.
#pragma once

#include <filesystem>

#include "tools/audio/wav.h"

namespace gyrola::test {

/// `file` decoded to 16-bit PCM at its own rate by its format's decoder, chosen by its name:
/// `flac -d`, `oggdec`, `opusdec --rate 48000 --no-dither`, `ffmpeg` for MP4 (cut at the
/// stream's own length: FFmpeg 5.1's command line cuts the encoder's delay but plays its
/// padding), `mpg123 --stereo` for the rest. Its files go in `scratch`. Throws
/// std::runtime_error when a decoder is missing or fails.
fixtures::Pcm ReferenceDecode(const std::filesystem::path& file,
                              const std::filesystem::path& scratch);

}  // namespace gyrola::test
