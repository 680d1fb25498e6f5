// Test fixtures made once per build folder and reused by every later run.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace gyrola::test {

/// The file `name` in the build folder's fixtures/`folder`, made by `make(path)` unless it is
/// there already. Each process writes a temporary file of its own and links it into place
/// unless another got there first, so that test processes running at once never see half a
/// file, nor lose one they have open to another's copy.
template <typename Make>
std::filesystem::path FixtureOnce(const std::filesystem::path& folder, const std::string& name,
                                  Make make) {
    const auto dir = std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures" / folder;
    const auto path = dir / name;
    if (std::filesystem::exists(path)) return path;
    std::filesystem::create_directories(dir);
    const auto temp = dir / (name + "." + std::to_string(getpid()) + ".partial");
    make(temp);
    std::error_code taken;  // another process's copy is there already: it stays
    std::filesystem::create_hard_link(temp, path, taken);
    std::filesystem::remove(temp);
    return path;
}

}  // namespace gyrola::test
