// The device's storage: its "\" is a host folder. Device paths never leave that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace gyrola::device::storage {

/// The host path of a device path ("\Music\a.mp3"; "\Application Data\NAME" is
/// ToAppDataPath's), or nothing (with the last error set to
/// ERROR_PATH_NOT_FOUND) when it is malformed or would reach outside the storage folder.
std::optional<std::filesystem::path> ToHostPath(std::u16string_view devicePath);

/// The host folder that is the device's "\".
const std::filesystem::path& Root();

/// The device folder of the program's own data: its files are the config folder's, beside
/// registry.reg. The one place the device lets a program write.
inline constexpr std::u16string_view kAppDataFolder = u"\\Application Data";

/// The config folder's host path of "\Application Data\NAME" (any case, `/` or `\`), or
/// nothing when `devicePath` is not one name directly in that folder.
std::optional<std::filesystem::path> ToAppDataPath(std::u16string_view devicePath);

}  // namespace gyrola::device::storage
