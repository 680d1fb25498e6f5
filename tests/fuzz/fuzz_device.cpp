/*
 * Boots the device through a function-local static and passes each input on as a file, aborting if
 * the write fails so that no target runs on a partial input.
 */
#include "fuzz_device.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace gyrola::fuzz {

test::TestDevice& Device() {
    static test::TestDevice device;
    return device;
}

LPCWSTR WriteInputFile(const std::uint8_t* data, std::size_t size) {
    const auto file = Device().storage() / "input.mp3";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the stream, so the check below also catches a failed last write.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::abort();
    }
    return u"\\input.mp3";
}

}  // namespace gyrola::fuzz
