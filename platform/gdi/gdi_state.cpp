#include "gdi/gdi_state.h"

#include "core/device.h"
#include "gdi/font_cache.h"
#include "gdi/inspect.h"

namespace gyrola::device {

namespace {

// The font every context starts with: the bold "System" face, 16 pixels from the top of its
// tallest accent to the bottom of its lowest descender.
LOGFONTW SystemFont() {
    LOGFONTW font{};
    font.lfHeight = kDefaultFontHeight;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::u16string_view name = u"System";
    std::copy(name.begin(), name.end(), font.lfFaceName);
    return font;
}

}  // namespace

GdiState::GdiState(Device& device) : device(device) {
    stock[WHITE_BRUSH] = objects.Add(BrushObject{0xFFFFFF}, true);
    stock[BLACK_BRUSH] = objects.Add(BrushObject{0x000000}, true);
    stock[NULL_BRUSH] = objects.Add(BrushObject{}, true);
    stock[WHITE_PEN] = objects.Add(PenObject{0xFFFFFF}, true);
    stock[BLACK_PEN] = objects.Add(PenObject{0x000000}, true);
    // One bitmap shared by every fresh memory context, as on Win32; drawing into it is
    // harmless. Unlike Win32 its one pixel keeps any colour instead of black or white.
    stock[SYSTEM_FONT] = objects.Add(FontObject{SystemFont()}, true);
    defaultBitmap = objects.Add(BitmapObject{1, 1, 1, {0}}, true);
}

GdiState::~GdiState() = default;

GdiState& Gdi() {
    return *Current().gdi;
}

std::size_t LiveGdiObjects() {
    return Gdi().objects.LiveCount();
}

}  // namespace gyrola::device
