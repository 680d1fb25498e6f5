// Faults that tests of the boot can cause on purpose.
#pragma once

namespace gyrola::device {

/// The steps of the boot after the host, in order.
enum class BootStage { Kernel, Gdi, User, ListBoxClass, Sound, InstanceServer };

/// Makes the next boot throw when it reaches `stage`, as a family that fails to start would.
void FailNextBootAt(BootStage stage);

}  // namespace gyrola::device
