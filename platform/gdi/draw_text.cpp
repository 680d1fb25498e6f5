// DrawTextW: lines of text laid out in a rectangle.
#include <algorithm>

#include "gdi/dc_target.h"
#include "gdi/text_run.h"

using namespace gyrola::device;

namespace {

// Splits at CR LF, LF or CR, unless the text is one line by format.
std::vector<std::u16string_view> SplitLines(std::u16string_view text, UINT format) {
    if (format & DT_SINGLELINE) return {text};
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

// Vertical alignment (DT_VCENTER, DT_BOTTOM) places the whole block of lines, also without
// DT_SINGLELINE, where Win32 would ignore it; a one-line text thus aligns either way.
// DT_WORDBREAK is not supported: lines break only at line breaks.
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    DcObject* dc = FindDc(hdc);
    if (!dc || !text || !rect) return 0;
    const std::size_t length = count < 0 ? TerminatedLength(text) : static_cast<std::size_t>(count);
    const std::optional<TextFonts> fonts = FontsOf(*dc);
    if (!fonts) return 0;
    const FontMetrics& metrics = fonts->face.metrics();
    const int tabWidth = (format & DT_EXPANDTABS) ? 8 * std::max(1, metrics.aveCharWidth) : 0;

    std::vector<TextLine> lines;
    LONG widest = 0;
    for (const std::u16string_view part : SplitLines({text, length}, format)) {
        const TextLine& line = lines.emplace_back(*fonts, part, tabWidth);
        widest = std::max(widest, ClampCoordinate(line.width()));
    }
    const RECT box = ClampRect(*rect);
    const LONG blockHeight = ClampCoordinate(std::int64_t{metrics.height} * lines.size());
    if (format & DT_CALCRECT) {
        rect->right = box.left + widest;
        rect->bottom = box.top + blockHeight;
        return blockHeight;
    }

    LONG top = box.top;
    if (format & DT_BOTTOM) {
        top = box.bottom - blockHeight;
    } else if (format & DT_VCENTER) {
        top = box.top + (box.bottom - box.top - blockHeight) / 2;
    }
    const Target target = TargetOf(*dc);
    const RECT limit = (format & DT_NOCLIP) ? RECT{-kCoordinateLimit, -kCoordinateLimit,
                                                   kCoordinateLimit, kCoordinateLimit}
                                            : box;
    LONG y = top;
    for (const TextLine& line : lines) {
        const LONG width = ClampCoordinate(line.width());
        LONG x = box.left;
        if (format & DT_RIGHT) {
            x = box.right - width;
        } else if (format & DT_CENTER) {
            x = box.left + (box.right - box.left - width) / 2;
        }
        // The background fills the line's cell; the glyphs are clipped only to the rectangle
        // (as Win32 does), so that a mark above or below the cell still shows.
        const RECT cell = Intersect({x, y, x + width, y + metrics.height}, limit);
        if (dc->bkMode == OPAQUE) FillPixels(target, cell, SwapRedBlue(dc->bkColor));
        line.Draw(target, {x, y}, limit, dc->textColor);
        y += metrics.height;
    }
    // As Win32: the height of the text, or with DT_VCENTER or DT_BOTTOM the offset from the
    // rectangle's top to the bottom of the text.
    return (format & (DT_VCENTER | DT_BOTTOM)) ? y - box.top : blockHeight;
}
