/*
 * Keeps a non-owning pointer to the booted device; Current() asserts that it is set before
 * dereferencing it.
 */
#include "core/device.h"

#include <cassert>

namespace gyrola::device {

namespace {
Device* g_current = nullptr;
}

Device& Current() {
    assert(g_current && "no device booted");
    return *g_current;
}

bool HasCurrent() {
    return g_current != nullptr;
}

void SetCurrent(Device* device) {
    g_current = device;
}

}  // namespace gyrola::device
