#include "host/mpris/sd_bus_library.h"

#include <dlfcn.h>

#include <mutex>

namespace gyrola::device {

const SdBusCalls* LoadSdBus(std::string* why) {
    static std::once_flag once;
    static SdBusCalls calls;
    static std::string failure;
    std::call_once(once, [] {
        // Debian's runtime package names the library by its ABI version.
        void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = std::string("cannot load libsystemd: ") + dlerror();
            return;
        }
        SdBusCalls found;
#define GYROLA_SD_BUS_FIND(name)                                                \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
    if (!found.name && failure.empty()) failure = "libsystemd lacks " #name;
        GYROLA_SD_BUS_CALLS(GYROLA_SD_BUS_FIND)
#undef GYROLA_SD_BUS_FIND
        if (failure.empty()) calls = found;
    });
    if (failure.empty()) return &calls;
    if (why) *why = failure;
    return nullptr;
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
