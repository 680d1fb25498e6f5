// Text on a context: the context's fonts, measuring, and lines laid out for drawing. Plain
// text (see IsPlain) whose characters the face has steps through the face's advances one
// character at a time, as it always did; any other text is shaped (text_layout.h). Measuring
// and drawing take the same whole-pixel advances, so a text measured to fit a box is drawn
// inside it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gdi/objects.h"
#include "gdi/painter.h"
#include "gdi/text_layout.h"

namespace gyrola::device {

/// The realized font selected into `dc`; null when no font file can be opened.
RealizedFont* FontOf(DcObject& dc);

/// The fonts text on a context is drawn with: the selected face, and the cache that finds
/// fallbacks for what it lacks.
struct TextFonts {
    FontCache& cache;
    RealizedFont& face;
};

/// The fonts of `dc`; nothing when no font file can be opened.
std::optional<TextFonts> FontsOf(DcObject& dc);

/// Measures `text` against `maxExtent`. With `partialWidths` (one entry per unit), each entry
/// is the extent through that unit's cluster: the units of a cluster (a surrogate pair, a
/// letter and its marks, a ligature) share theirs, and `fit` never ends inside one.
TextExtent MeasureText(TextFonts fonts, std::u16string_view text, int maxExtent,
                       int* partialWidths);

/// A line of text laid out for drawing.
class TextLine {
  public:
    /// With `tabWidth` > 0, a tab moves to the next multiple of it from the line's start.
    TextLine(TextFonts fonts, std::u16string_view text, int tabWidth = 0);
    /// Each unit advances by its entry of `advances` (one per unit); a cluster by the sum of
    /// its units' entries.
    TextLine(TextFonts fonts, std::u16string_view text, std::span<const int> advances);

    std::int64_t width() const { return width_; }
    /// Draws the line with the top-left of its cell at `at`, touching only pixels inside
    /// `limit` (context coordinates).
    void Draw(const Target& target, POINT at, const RECT& limit, COLORREF color) const;

  private:
    RealizedFont& face_;
    std::u16string_view text_;
    std::vector<int> advances_;         // plain text: one per unit, 0 at a pair's second
    std::optional<ShapedLine> shaped_;  // any other text
    std::int64_t width_ = 0;
};

/// The length of a zero-terminated text.
std::size_t TerminatedLength(const WCHAR* text);

}  // namespace gyrola::device
