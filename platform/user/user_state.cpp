#include "user/user_state.h"

#include "gdi/screen_dc.h"

namespace gyrola::device {

UserState::UserState(Device& device) : device(device), guiThread(std::this_thread::get_id()) {}

// The device is shutting down and its windows are gone: the contexts still held go back to
// the drawing family, which outlives this state.
UserState::~UserState() {
    for (const HeldDc& dc : dcs) DestroyScreenDC(dc.hdc);
}

}  // namespace gyrola::device
