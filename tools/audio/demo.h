// The demo library the player browses when no music folder is given: a dozen short pieces in
// nested folders, with tags, small enough to keep in the repository.
#pragma once

#include <filesystem>

namespace gyrola::fixtures {

/// Writes the demo library into `dir` (its folders and tagged MP3 files).
void MakeDemoLibrary(const std::filesystem::path& dir);

}  // namespace gyrola::fixtures
