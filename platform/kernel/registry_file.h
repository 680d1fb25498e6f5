// registry.reg in the config folder: loading, moving a bad file aside, and atomic saving.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/registry_tree.h"

namespace gyrola::device {

/// A registry file larger than this is not read: it is taken for a damaged one.
inline constexpr std::size_t kMaxRegistryBytes = 16 << 20;

/// What the config folder's registry.reg gave.
struct RegistryFile {
    RegKey root;        // HKEY_CURRENT_USER: empty when there is no file or it was not taken
    bool kept = false;  // it exists but cannot be read: left as it is, and never to be written
};

/// The tree stored in `dir`/registry.reg; an empty one when there is no file. A file that was
/// read but does not parse, or is larger than kMaxRegistryBytes, is renamed
/// registry.reg.bad-<time>; one that cannot be read (permissions, not a regular file) is kept
/// as it is. Either is said in one line on stderr.
RegistryFile LoadRegistryFile(const std::filesystem::path& dir);

/// Replaces `dir`/registry.reg with `text` atomically: a temporary file in the same folder,
/// flushed, renamed over the old one, and the folder flushed. A crash at any point leaves
/// either the old file or the new one. Creates `dir` (0700) when missing. False, with the old
/// file untouched, when any step fails. Prints nothing: `*problem` gets the line that says
/// what failed, or that the folder could not be flushed after a save (then true); it is left
/// empty otherwise. `failAfterBytes` is a test hook: the write of the temporary file fails
/// after that many bytes.
bool SaveRegistryFile(const std::filesystem::path& dir, std::string_view text, std::string* problem,
                      std::optional<std::size_t> failAfterBytes = std::nullopt);

}  // namespace gyrola::device
