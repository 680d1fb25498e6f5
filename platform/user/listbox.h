// The system list box ("LISTBOX"), registered as a system class when the device boots.
#pragma once

namespace gyrola::device {

/// Registers the "LISTBOX" class for every instance; a second call changes nothing.
void RegisterListBoxClass();

}  // namespace gyrola::device
