#include "gdi/text_direction.h"

#include "gdi/char_class.h"
#include "gdi/shaping_library.h"

namespace gyrola::device {

bool ReadsRightToLeft(std::u16string_view text) {
    // Plain text reads left to right: FriBidi is not even opened for it.
    if (ForEachCharacter(text, [](std::size_t, char32_t c) { return IsPlain(c); })) return false;
    const ShapingCalls* fribidi = LoadShaping(nullptr);
    if (!fribidi) return false;
    bool rightToLeft = false;
    ForEachCharacter(text, [&](std::size_t, char32_t c) {
        const FriBidiChar character = c;
        FriBidiCharType type = 0;
        fribidi->fribidi_get_bidi_types(&character, 1, &type);
        if (!FRIBIDI_IS_STRONG(type)) return true;
        rightToLeft = FRIBIDI_IS_RTL(type);
        return false;
    });
    return rightToLeft;
}

}  // namespace gyrola::device
