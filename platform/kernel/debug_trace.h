// Diagnostics for the device's own developers, kept out of the way of everyone else.
#pragma once

namespace gyrola::device {

/// Writes "gyrola: trace: " and the formatted text as one line on stderr, but only when the
/// environment variable GYROLA_TRACE is set and not empty; otherwise does nothing.
[[gnu::format(printf, 1, 2)]] void DebugTrace(const char* format, ...);

}  // namespace gyrola::device
