/*
 * Fills the PulseCalls table by expanding the header's list into one lookup per call, so a call
 * added there is looked up here too.
 */
#include "host/pulse/pulse_library.h"

#include "core/run_time_library.h"

namespace gyrola::device {

const PulseCalls* LoadPulse(std::string* why) {
    return LoadRunTimeCalls<PulseCalls>(
        [](PulseCalls& calls, std::string& failure) {
            constexpr const char* kSoname = "libpulse.so.0";
            void* library = OpenRunTimeLibrary(kSoname, failure);
            if (!library) return;
// #name is the symbol's text, calls.name its slot.
#define GYROLA_PULSE_FIND(name) FindRunTimeCall(library, kSoname, #name, calls.name, failure);
            GYROLA_PULSE_CALLS(GYROLA_PULSE_FIND)
#undef GYROLA_PULSE_FIND
        },
        why);
}

}  // namespace gyrola::device
