// The registry.reg text reader on any bytes. What it accepts must survive a save: the text
// written for the tree reads back to a tree that writes the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel/reg_text.h"

using namespace gyrola::device;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto tree = ReadRegText({reinterpret_cast<const char*>(data), size}, &error);
    if (!tree) {
        if (error.empty()) {
            std::fprintf(stderr, "refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    const std::string saved = WriteRegText(*tree);
    const auto reread = ReadRegText(saved, &error);
    if (!reread || WriteRegText(*reread) != saved) {
        std::fprintf(stderr, "saved text does not read back (%s):\n%s\n", error.c_str(),
                     saved.c_str());
        std::abort();
    }
    return 0;
}
