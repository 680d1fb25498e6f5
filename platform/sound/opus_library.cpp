/*
 * Fills the table of libopusfile pointers from the same macro list that declares its members, so
 * the names looked up and the members cannot drift apart.
 */
#include "sound/opus_library.h"

#include "core/run_time_library.h"

namespace gyrola::device::sound {

const OpusFileCalls* LoadOpusFile(std::string* why) {
    return LoadRunTimeCalls<OpusFileCalls>(
        [](OpusFileCalls& calls, std::string& failure) {
            constexpr const char* kSoname = "libopusfile.so.0";
            void* library = OpenRunTimeLibrary(kSoname, failure);
            if (!library) return;
// For op_free this looks up the text "op_free" and passes calls.op_free to receive it.
#define GYROLA_OPUSFILE_FIND(name) FindRunTimeCall(library, kSoname, #name, calls.name, failure);
            GYROLA_OPUSFILE_CALLS(GYROLA_OPUSFILE_FIND)
#undef GYROLA_OPUSFILE_FIND
        },
        why);
}

}  // namespace gyrola::device::sound
