// The fine silence's pieces: the monitor of the sink it plays into hands on a frame at most this
// long before it is heard (support/monitor_recording.h).
#pragma once

namespace gyrola::test {

constexpr int kFineSilencePieceMs = 2;

}  // namespace gyrola::test
