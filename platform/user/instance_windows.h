// The window system's side of the one-instance server: what another player of this user may
// find and ask of this one's windows.
#pragma once

#include "kernel/instance_server.h"

namespace gyrola::device {

class Device;

/// Answers from `device`'s published top-level windows and queues the work on its GUI thread.
instance::WindowHooks InstanceWindows(Device& device);

}  // namespace gyrola::device
