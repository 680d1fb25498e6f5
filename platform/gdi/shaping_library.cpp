#include "gdi/shaping_library.h"

#include <dlfcn.h>

#include <mutex>

namespace gyrola::device {

namespace {

// Opens a library by its soname (Debian's runtime package names it by its ABI version);
// null, with the reason in `failure`, when it cannot.
void* Open(const char* soname, std::string& failure) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) failure = std::string("cannot load ") + soname + ": " + dlerror();
    return library;
}

}  // namespace

const ShapingCalls* LoadShaping(std::string* why) {
    static std::once_flag once;
    static ShapingCalls calls;
    static std::string failure;
    std::call_once(once, [] {
        void* harfbuzz = Open("libharfbuzz.so.0", failure);
        void* fribidi = harfbuzz ? Open("libfribidi.so.0", failure) : nullptr;
        if (!fribidi) return;
        ShapingCalls found;
#define GYROLA_SHAPING_FIND(library, name)                                      \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
    if (!found.name && failure.empty()) failure = "lib" #library " lacks " #name;
#define GYROLA_HARFBUZZ_FIND(name) GYROLA_SHAPING_FIND(harfbuzz, name)
#define GYROLA_FRIBIDI_FIND(name) GYROLA_SHAPING_FIND(fribidi, name)
        GYROLA_HARFBUZZ_CALLS(GYROLA_HARFBUZZ_FIND)
        GYROLA_FRIBIDI_CALLS(GYROLA_FRIBIDI_FIND)
#undef GYROLA_FRIBIDI_FIND
#undef GYROLA_HARFBUZZ_FIND
#undef GYROLA_SHAPING_FIND
        if (failure.empty()) calls = found;
    });
    if (failure.empty()) return &calls;
    if (why) *why = failure;
    return nullptr;
}

}  // namespace gyrola::device
