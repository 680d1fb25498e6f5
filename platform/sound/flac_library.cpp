/*
 * Opens libFLAC at run time and fills the call table from the header's list.
 */
#include "sound/flac_library.h"

#include "core/run_time_library.h"

namespace gyrola::device::sound {

const FlacCalls* LoadFlac(std::string* why) {
    return LoadRunTimeCalls<FlacCalls>(
        [](FlacCalls& calls, std::string& failure) {
            // The pointer types come from the headers built against, so this ABI number must match
            // them.
            constexpr const char* kSoname = "libFLAC.so.12";
            void* library = OpenRunTimeLibrary(kSoname, failure);
            if (!library) return;
#define GYROLA_FLAC_FIND(name) FindRunTimeCall(library, kSoname, #name, calls.name, failure);
            GYROLA_FLAC_CALLS(GYROLA_FLAC_FIND)
#undef GYROLA_FLAC_FIND
        },
        why);
}

}  // namespace gyrola::device::sound
