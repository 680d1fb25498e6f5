// What the file calls share: finding an open file's handle, the error of a failed open, and
// opening a file of the program's own folder for writing.
#pragma once

#include <filesystem>
#include <memory>

#include "kernel/kernel_objects.h"
#include "win/types.h"

namespace gyrola::device {

/// The open file behind `handle`; null (last error ERROR_INVALID_HANDLE) for anything else.
std::shared_ptr<KernelObject> FindFile(HANDLE handle);

/// The device's error for the host's `error` (errno) from opening `path`: a missing file is
/// told from a missing folder.
DWORD OpenError(int error, const std::filesystem::path& path);

/// CreateFileW's answer for `host`, a file of the program's own folder: opened with `access`
/// under the `creation` disposition (CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS,
/// as Win32 has them), mode 0600. INVALID_HANDLE_VALUE with the last error set on failure.
HANDLE CreateAppDataFile(const std::filesystem::path& host, DWORD access, DWORD creation);

}  // namespace gyrola::device
