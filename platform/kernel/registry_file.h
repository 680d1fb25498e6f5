// registry.reg in the config folder: loading, moving a bad file aside, and atomic saving.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "kernel/registry_tree.h"

namespace gyrola::device {

/// The tree stored in `dir`/registry.reg; an empty one when there is no file. A file that
/// cannot be read or parsed is renamed registry.reg.bad-<time>, with one line on stderr.
RegKey LoadRegistryFile(const std::filesystem::path& dir);

/// Replaces `dir`/registry.reg with `text` atomically: a temporary file in the same folder,
/// flushed, renamed over the old one, and the folder flushed. A crash at any point leaves
/// either the old file or the new one. Creates `dir` (0700) when missing. False, with one
/// line on stderr and the old file untouched, when any step fails. `failAfterBytes` is a
/// test hook: the write of the temporary file fails after that many bytes.
bool SaveRegistryFile(const std::filesystem::path& dir, std::string_view text,
                      std::optional<std::size_t> failAfterBytes = std::nullopt);

}  // namespace gyrola::device
