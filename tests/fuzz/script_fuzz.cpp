// The headless host's script reader on any text: it returns steps or throws ScriptError,
// nothing else.
#include <cstddef>
#include <cstdint>

#include "host/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        gyrola::device::ParseScript({reinterpret_cast<const char*>(data), size}, 240, 320);
    } catch (const gyrola::device::ScriptError&) {
    }
    return 0;
}
