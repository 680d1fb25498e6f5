// The LAME/Xing header that an encoder writes into a stream's first frame gives the frame
// count that the exact length comes from, and the byte count of the stream it describes. When
// the file's stream is not that long (files joined, a file cut short), the header describes
// another file, and the frames must be counted instead.
#pragma once

#include "sound/file_source.h"

namespace gyrola::device::sound {

/// True when the stream in `source` opens with an encoder header whose byte count matches the
/// stream's bytes in the file within a frame, and whose frame count fits them (or that gives
/// neither to compare). False when either differs, or when no header is found where the first
/// frame should be. Reads a few kilobytes
/// (tags before the stream are skipped, not read) and leaves the source at its start.
bool EncoderHeaderFitsFile(FileSource& source);

}  // namespace gyrola::device::sound
