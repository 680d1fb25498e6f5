// The names music files go by: which extensions the library plays, for the program to list.
// The decoder is chosen by a file's content all the same (format_sniff.h).
#pragma once

#include <string_view>

#include "sound/decoder.h"

namespace gyrola::device::sound {

/// True when files named with `extension` (".flac", in any case) are music among `formats`.
bool PlaysFileType(std::string_view extension, Formats formats);

}  // namespace gyrola::device::sound
