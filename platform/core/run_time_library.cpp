/*
 * Wraps dlopen and dlsym so that a null result also leaves a readable reason in `failure`.
 */
#include "core/run_time_library.h"

#include <dlfcn.h>

namespace gyrola::device {

void* OpenRunTimeLibrary(const char* soname, std::string& failure) {
    // RTLD_NOW makes a symbol the library cannot resolve fail here, not at a later call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) failure = std::string("cannot load ") + soname + ": " + dlerror();
    return library;
}

void* FindRunTimeCall(void* library, const char* soname, const char* name, std::string& failure) {
    void* call = dlsym(library, name);
    if (!call && failure.empty()) failure = std::string(soname) + " lacks " + name;
    return call;
}

}  // namespace gyrola::device
