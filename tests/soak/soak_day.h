// A day of playback: 24 hours of device time over a folder of short tracks under repeat-all
// with shuffle, measuring memory, live objects and the length of the sound output.
#pragma once

namespace gyrola::soak {

/// Plays `tracks` tracks for `hours` hours of device time and prints the figures of each hour.
/// Returns 0 when the resident memory after the first and the last hour differ by less than
/// 1 MB, the live GDI objects and kernel handles stayed constant, the player kept playing, and
/// the sound output is as long as the device time since it opened.
int RunDay(int tracks, int hours);

}  // namespace gyrola::soak
