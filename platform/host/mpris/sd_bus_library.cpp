/*
 * Opens libsystemd at run time, fills a table with the calls found in it, and builds the first
 * entry of a vtable from that table, which therefore has to be loaded first.
 */
#include "host/mpris/sd_bus_library.h"

#include "core/run_time_library.h"

namespace gyrola::device {

const SdBusCalls* LoadSdBus(std::string* why) {
    return LoadRunTimeCalls<SdBusCalls>(
        [](SdBusCalls& calls, std::string& failure) {
            constexpr const char* kSoname = "libsystemd.so.0";
            void* library = OpenRunTimeLibrary(kSoname, failure);
            if (!library) return;
// One name serves as both the symbol looked up and the member that receives it, so the two cannot
// drift apart.
#define GYROLA_SD_BUS_FIND(name) FindRunTimeCall(library, kSoname, #name, calls.name, failure);
            GYROLA_SD_BUS_CALLS(GYROLA_SD_BUS_FIND)
#undef GYROLA_SD_BUS_FIND
        },
        why);
}

sd_bus_vtable VtableStart(const SdBusCalls& sd) {
    sd_bus_vtable start{};  // the union's unused bytes zero, as the library asks
    start.type = _SD_BUS_VTABLE_START;
    start.x.start.element_size = sizeof(sd_bus_vtable);
    start.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
    start.x.start.vtable_format_reference = sd.sd_bus_object_vtable_format;
    return start;
}

}  // namespace gyrola::device
