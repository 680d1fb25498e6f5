// A whole file's bytes, for tests that check what a run wrote.
#pragma once

#include <filesystem>
#include <string>

namespace gyrola::test {

/// Every byte of `file`; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

}  // namespace gyrola::test
