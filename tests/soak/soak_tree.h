// The storage trees the soak runs over, made from a few tiny tracks that are encoded once per
// build folder and copied under many names.
#pragma once

#include <filesystem>

namespace gyrola::soak {

/// Several folders of short tracks (some tagged, one with a long title), a deep folder, names
/// too long for the player's paths, a folder named like a track, and damaged files.
void MakeSoakTree(const std::filesystem::path& root);

/// `count` tracks of one to three seconds in root\Day\.
void MakeDayFolder(const std::filesystem::path& root, int count);

}  // namespace gyrola::soak
