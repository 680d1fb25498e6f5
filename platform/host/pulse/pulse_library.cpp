/*
 * Resolves the listed libpulse calls at run time into one process-wide table; the first call's
 * outcome, failure included, is final, so later calls never retry.
 */
#include "host/pulse/pulse_library.h"

#include <dlfcn.h>

#include <mutex>

namespace gyrola::device {

const PulseCalls* LoadPulse(std::string* why) {
    static std::once_flag once;
    static PulseCalls calls;
    static std::string failure;
    std::call_once(once, [] {
        // Debian's runtime package names the library by its ABI version.
        void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = std::string("cannot load libpulse: ") + dlerror();
            return;
        }
        // Filled apart and copied only when complete, so the shared table never holds a partial
        // set.
        PulseCalls found;
#define GYROLA_PULSE_FIND(name)                                                 \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
    if (!found.name && failure.empty()) failure = "libpulse lacks " #name;
        GYROLA_PULSE_CALLS(GYROLA_PULSE_FIND)
#undef GYROLA_PULSE_FIND
        if (failure.empty()) calls = found;
    });
    // call_once makes its writes visible to every returning thread, so these reads need no lock.
    if (failure.empty()) return &calls;
    if (why) *why = failure;
    return nullptr;
}

}  // namespace gyrola::device
