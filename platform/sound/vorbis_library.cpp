#include "sound/vorbis_library.h"

#include "core/run_time_library.h"

namespace gyrola::device::sound {

const VorbisCalls* LoadVorbis(std::string* why) {
    return LoadRunTimeCalls<VorbisCalls>(
        [](VorbisCalls& calls, std::string& failure) {
            constexpr const char* kSoname = "libvorbisfile.so.3";
            void* library = OpenRunTimeLibrary(kSoname, failure);
            if (!library) return;
#define GYROLA_VORBIS_FIND(name) FindRunTimeCall(library, kSoname, #name, calls.name, failure);
            GYROLA_VORBIS_CALLS(GYROLA_VORBIS_FIND)
#undef GYROLA_VORBIS_FIND
        },
        why);
}

}  // namespace gyrola::device::sound
