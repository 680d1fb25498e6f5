// The bidirectional algorithm (FriBidi) for one line: the embedding level of each character,
// and the order in which runs of one level show from left to right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gyrola::device {

struct ShapingCalls;

/// The embedding level of each character of a one-line paragraph whose direction is that of
/// its first strong character (left to right when it has none); whitespace at its end takes
/// the paragraph's level. Odd levels run right to left. FriBidi's calls are made through
/// `fribidi`.
std::vector<std::uint8_t> BidiLevels(const ShapingCalls& fribidi, std::span<const char32_t> text);

/// The indices of runs with the given levels, in logical order, as they show from left to
/// right: from the highest level down to the lowest odd one, every stretch of runs at that
/// level or above is reversed.
std::vector<std::size_t> VisualOrder(std::span<const std::uint8_t> levels);

}  // namespace gyrola::device
