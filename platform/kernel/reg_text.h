// The registry's file form: readable `.reg`-style text in UTF-8.
//
//   GYROLA REGISTRY 1
//
//   [HKEY_CURRENT_USER\Software\Quillmere\Gyrola]
//   "Volume"=dword:00000046
//   "LastPld"="\\Music\\"
//   "Blob"=hex(3):01,02,03
//
// `dword:` holds a REG_DWORD of 4 bytes and `"text"` a REG_SZ of its text and one NUL, with
// `\\` and `\"` escaped. Every other value, a REG_SZ of any other size or content included, is
// written as `hex(type):` bytes, so that each value reads back with its exact type and size.
// `@` names a key's default value. A line ending in `\` continues on the next one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kernel/registry_tree.h"

namespace gyrola::device {

inline constexpr std::string_view kRegHeader = "GYROLA REGISTRY 1";
inline constexpr std::string_view kRegRootName = "HKEY_CURRENT_USER";

/// The text of the tree under HKEY_CURRENT_USER.
std::string WriteRegText(const RegKey& root);

/// Parses the text; nothing, with "line N: reason" in `*error`, when any line is not in the
/// form above.
std::optional<RegKey> ReadRegText(std::string_view text, std::string* error);

}  // namespace gyrola::device
