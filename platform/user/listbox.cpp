#include "user/listbox.h"

namespace gyrola::device {

// FIXME: the list box lands with its own change; until then the class is not registered.
void RegisterListBoxClass() {}

}  // namespace gyrola::device
