// The system list box ("LISTBOX"), registered as a system class when the device boots.
#pragma once

namespace gyrola::device {

void RegisterListBoxClass();

}  // namespace gyrola::device
