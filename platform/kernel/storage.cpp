// The device's storage: device paths to host paths below the storage folder, and the program's
// own data folder, which is the config folder.
#include "kernel/storage.h"

#include "core/device.h"
#include "kernel/case_fold.h"
#include "kernel/kernel_state.h"
#include "kernel/path_resolver.h"
#include "kernel/utf.h"
#include "win/kernel.h"

namespace gyrola::device::storage {

std::optional<std::filesystem::path> ToHostPath(std::u16string_view devicePath) {
    if (auto own = ToAppDataPath(devicePath)) return own;
    auto host = Resolve(Root(), devicePath);
    if (!host) SetLastError(ERROR_PATH_NOT_FOUND);
    return host;
}

const std::filesystem::path& Root() {
    return Current().kernel->storageRoot;
}

std::optional<std::filesystem::path> ToAppDataPath(std::u16string_view devicePath) {
    const auto parts = SplitDevicePath(devicePath);
    // The device knowingly differs here: a storage folder of that name is hidden by it.
    if (!parts || parts->size() != 2 ||
        !EqualsIgnoringCase((*parts)[0], kAppDataFolder.substr(1))) {
        return std::nullopt;
    }
    const auto name = utf::Utf16ToHostName((*parts)[1]);
    if (!name) return std::nullopt;
    return Current().kernel->registry.folder() / *name;
}

}  // namespace gyrola::device::storage
