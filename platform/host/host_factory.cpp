#include "core/host.h"

namespace gyrola::device {

// FIXME: the hosts land with their own change.
std::unique_ptr<Host> MakeHeadlessHost(Device&) {
    return nullptr;
}
std::unique_ptr<Host> MakeDesktopHost(Device&) {
    return nullptr;
}

}  // namespace gyrola::device
