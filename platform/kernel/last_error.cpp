// GetLastError and SetLastError: one value per thread, kept in the device so that a fresh
// device starts with no error on every thread.
#include "kernel/last_error.h"

#include "core/device.h"
#include "kernel/kernel_state.h"
#include "win/kernel.h"

namespace gyrola::device {

std::uint32_t LastErrors::Get() const {
    std::lock_guard lock(mutex_);
    const auto it = byThread_.find(std::this_thread::get_id());
    return it == byThread_.end() ? 0 : it->second;
}

void LastErrors::Set(std::uint32_t error) {
    std::lock_guard lock(mutex_);
    byThread_[std::this_thread::get_id()] = error;
}

}  // namespace gyrola::device

DWORD GetLastError() {
    return gyrola::device::Current().kernel->lastErrors.Get();
}

void SetLastError(DWORD error) {
    gyrola::device::Current().kernel->lastErrors.Set(error);
}
