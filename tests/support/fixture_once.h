// Test fixtures made once per build folder and reused by every later run.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace gyrola::test {

/// The file `name` in the build folder's fixtures/`folder`, made by `make(path)` unless it is
/// there already. Each process writes a temporary file of its own and renames it into place,
/// so that test processes running at once never see half a file.
template <typename Make>
std::filesystem::path FixtureOnce(const std::filesystem::path& folder, const std::string& name,
                                  Make make) {
    const auto dir = std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures" / folder;
    const auto path = dir / name;
    if (std::filesystem::exists(path)) return path;
    std::filesystem::create_directories(dir);
    const auto temp = dir / (name + "." + std::to_string(getpid()) + ".partial");
    make(temp);
    std::filesystem::rename(temp, path);
    return path;
}

}  // namespace gyrola::test
