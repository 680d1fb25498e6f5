// Logical fonts and their metrics.
#include "gdi/dc_target.h"
#include "gdi/gdi_state.h"
#include "gdi/text_run.h"

using namespace gyrola::device;

// Every face name maps to DejaVu Sans, bold from weight 600; italic, underline and strike-out
// are kept in the LOGFONT but not drawn.
HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) return nullptr;
    return static_cast<HFONT>(Gdi().objects.Add(FontObject{*font}));
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
    DcObject* dc = FindDc(hdc);
    if (!dc || !metrics) return FALSE;
    RealizedFont* font = FontOf(*dc);
    if (!font) return FALSE;
    const FontMetrics& m = font->metrics();
    *metrics = TEXTMETRICW{m.height, m.ascent,       m.descent,      m.internalLeading,
                           0,        m.aveCharWidth, m.maxCharWidth, m.weight};
    return TRUE;
}
