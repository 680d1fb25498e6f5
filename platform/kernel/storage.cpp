// The device's storage: device paths to host paths below the storage folder.
#include "kernel/storage.h"

#include "core/device.h"
#include "kernel/kernel_state.h"
#include "kernel/path_resolver.h"
#include "win/kernel.h"

namespace gyrola::device::storage {

std::optional<std::filesystem::path> ToHostPath(std::u16string_view devicePath) {
    auto host = Resolve(Root(), devicePath);
    if (!host) SetLastError(ERROR_PATH_NOT_FOUND);
    return host;
}

const std::filesystem::path& Root() {
    return Current().kernel->storageRoot;
}

}  // namespace gyrola::device::storage
