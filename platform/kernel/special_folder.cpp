// SHGetSpecialFolderPathW: the program's own folder, which is the config folder.
#include <string>

#include "core/device.h"
#include "kernel/folders.h"
#include "kernel/kernel_state.h"
#include "kernel/storage.h"
#include "win/kernel.h"
#include "win/shell.h"

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
    using namespace gyrola::device;
    if (!path || csidl != CSIDL_APPDATA) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The folder ensured is the registry's host folder, not the device path returned below.
    if (create) {
        std::string why;
        if (!EnsurePrivateFolder(Current().kernel->registry.folder(), false, &why)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
    }
    const std::u16string_view folder = storage::kAppDataFolder;
    folder.copy(path, folder.size());
    // `copy` adds no terminator. The caller's buffer needs 18 units: 17 for `\Application Data`
    // and one for this NUL.
    path[folder.size()] = 0;
    return TRUE;
}
