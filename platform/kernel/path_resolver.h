// Turns device paths into host paths below the storage folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gyrola::device::storage {

/// The components of a device path. `\` and `/` both separate, as on the device. A path is
/// taken from the root whether or not it starts with a separator (there is no current
/// folder). Nothing when a component is `.`, `..` or empty (a trailing separator aside), or
/// holds a NUL, or when the path is empty.
std::optional<std::vector<std::u16string_view>> SplitDevicePath(std::u16string_view path);

/// The host path of `path` below `root`, an absolute canonical folder. Components are
/// resolved one by one: a name missing on the host is looked up ignoring case; a symbolic
/// link is followed wherever it leads (the user's own links: music on another disk). A path
/// whose end does not exist yet resolves to where it would be. Nothing when the path is
/// malformed, a link leads nowhere (or round in a loop), or a name has no UTF-8 form.
std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root,
                                             std::u16string_view path);

}  // namespace gyrola::device::storage
