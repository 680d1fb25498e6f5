// A small library whose folder names, file names and tags are written in many scripts:
// Japanese, Chinese, Korean, Arabic, Hebrew, Hindi, Thai, Greek and emoji. The gallery's
// pictures of text in every script are taken on it.
#pragma once

#include <filesystem>

namespace gyrola::fixtures {

/// Writes the library into `dir`: a folder per script, each with short tagged MP3 files.
void MakeWorldLibrary(const std::filesystem::path& dir);

}  // namespace gyrola::fixtures
