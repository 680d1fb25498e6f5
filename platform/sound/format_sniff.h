// Which format a file holds, from its first bytes: its name may say otherwise.
#pragma once

#include "sound/file_source.h"

namespace gyrola::device::sound {

enum class FileFormat {
    kMpeg,     // MPEG audio, perhaps after an ID3v2 tag or junk: also anything unrecognised
    kFlac,     // "fLaC", perhaps after an ID3v2 tag
    kOggFlac,  // an Ogg stream whose first packet is FLAC's mapping header
    kVorbis,   // an Ogg stream whose first packet is Vorbis's identification header
    kOpus,     // an Ogg stream whose first packet is "OpusHead"
    kMp4,      // an ISO base media file: "ftyp" as its first box
};

/// Reads the first bytes of `source` (an ID3v2 tag is skipped with a seek, not read) and
/// leaves it at its start. A file that cannot be read is kMpeg: its decoder says why.
FileFormat SniffFormat(FileSource& source);

}  // namespace gyrola::device::sound
