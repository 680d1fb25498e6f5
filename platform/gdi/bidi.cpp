/*
 * Works out the order in which mixed left-to-right and right-to-left text is drawn. BidiLevels has
 * FriBidi give each code point an embedding level, odd for right to left; VisualOrder turns such
 * levels into logical indices, listed from left to right.
 */
#include "gdi/bidi.h"

#include <algorithm>

#include "gdi/shaping_library.h"

namespace gyrola::device {

std::vector<std::uint8_t> BidiLevels(const ShapingCalls& fribidi, std::span<const char32_t> text) {
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    const std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size(), 0);
    fribidi.fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi.fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    // Goes in as neutral, so the first strong character decides; the call writes back the
    // direction it found, which the trailing whitespace needs below.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi.fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length,
                                                    &direction, levels.data()) == 0) {
        return std::vector<std::uint8_t>(text.size(), 0);  // out of memory: left to right
    }
    // Trailing whitespace takes the paragraph's level (the part of rule L1 that FriBidi
    // leaves to line reordering).
    const FriBidiLevel paragraph = FRIBIDI_IS_RTL(direction) ? 1 : 0;
    for (std::size_t i = text.size(); i > 0; --i) {
        const FriBidiCharType type = types[i - 1];
        if (!FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(type) && !FRIBIDI_IS_ISOLATE(type)) break;
        levels[i - 1] = paragraph;
    }
    std::vector<std::uint8_t> result(text.size());
    std::transform(levels.begin(), levels.end(), result.begin(), [](FriBidiLevel level) {
        // FriBidi's levels are signed, so a negative one becomes 0 before narrowing.
        return static_cast<std::uint8_t>(std::max<int>(level, 0));
    });
    return result;
}

std::vector<std::size_t> VisualOrder(std::span<const std::uint8_t> levels) {
    std::vector<std::size_t> order(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (levels.empty()) return order;
    const std::uint8_t highest = *std::max_element(levels.begin(), levels.end());
    // Without an odd level this stays above `highest`, the loop below never runs and the order
    // remains logical.
    std::uint8_t lowestOdd = highest + 1;
    for (const std::uint8_t level : levels) {
        if (level % 2 == 1) lowestOdd = std::min(lowestOdd, level);
    }
    // From the highest level down, each run at that level or above is reversed, so deeper runs
    // turn again. Levels 0 1 1 2 2 give 0 1 2 4 3 after level 2, then 0 3 4 2 1 after level 1.
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && levels[order[end]] >= level) ++end;
            std::reverse(order.begin() + i, order.begin() + end);
            i = end;
        }
    }
    return order;
}

}  // namespace gyrola::device
