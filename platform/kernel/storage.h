// The device's storage: its "\" is a host folder. Device paths never leave that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace gyrola::device::storage {

/// The host path of a device path ("\Music\a.mp3"), or nothing (with the last error set to
/// ERROR_PATH_NOT_FOUND) when it is malformed or would reach outside the storage folder.
std::optional<std::filesystem::path> ToHostPath(std::u16string_view devicePath);

/// The host folder that is the device's "\".
const std::filesystem::path& Root();

}  // namespace gyrola::device::storage
