/*
 * Reads a file in binary mode through stream iterators, which skip no whitespace.
 */
#include "support/read_file.h"

#include <fstream>
#include <iterator>

namespace gyrola::test {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace gyrola::test
