#include "core/host.h"

namespace gyrola::device {

// FIXME: the desktop host lands with its own change.
std::unique_ptr<Host> MakeDesktopHost(Device&) {
    return nullptr;
}

}  // namespace gyrola::device
