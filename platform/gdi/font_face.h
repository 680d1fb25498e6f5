// A font file opened at one line height, with its glyphs cached: the device's face, or a
// fallback font for what the face lacks, drawn from outlines or from colour bitmap strikes
// scaled to the line.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <climits>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/shaping_library.h"
#include "win/gdi.h"

namespace gyrola::device {

/// One rendered glyph: its advance and its anti-aliased coverage, or its colours.
struct Glyph {
    int advance = 0;  // whole pixels; measuring and drawing both step by this
    int left = 0;     // picture offset from the pen position
    int top = 0;      // picture top, pixels above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width x height, 0..255: ink in the text colour
    std::vector<std::uint32_t> colour;   // width x height, premultiplied 0xAARRGGBB
};

struct FontMetrics {
    int height = 0;  // cell height: ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // cell height less the em size
    int aveCharWidth = 0;     // the advance of 'x'
    int maxCharWidth = 0;
    int weight = 0;
    double xHeight = 0;  // the height of a lower-case x in pixels; 0 when unknown
};

/// Where a face is: a file, and the face's number in it (a collection holds several).
struct FontFile {
    std::string path;
    int index = 0;
    auto operator<=>(const FontFile&) const = default;
};

/// A face at one size. Glyphs are rendered on first use and kept.
class RealizedFont {
  public:
    /// Opens `file` with a cell height of `height` pixels (negative: em height, as LOGFONT
    /// reads it). Null when FreeType cannot open or size it.
    static std::unique_ptr<RealizedFont> Open(FT_Library library, const FontFile& file, int height,
                                              int weight);
    /// Opens `file` to stand in for `face` where it lacks a character: in `face`'s cell, on
    /// its baseline, at the size that gives it `face`'s ascent but never a larger em than
    /// `face`'s. A face of colour bitmap strikes (emoji) is scaled to that size. Null when
    /// FreeType cannot open or size it.
    static std::unique_ptr<RealizedFont> OpenFallback(FT_Library library, const FontFile& file,
                                                      const FontMetrics& face);
    /// Takes ownership of `face`.
    explicit RealizedFont(FT_Face face) : face_(face) { advances_.fill(kUnknown); }
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const FontMetrics& metrics() const { return metrics_; }
    /// The face's glyph number for `codePoint`; 0, its missing-glyph box, when it has none.
    unsigned IndexOf(char32_t codePoint) const { return FT_Get_Char_Index(face_, codePoint); }
    /// Whether the face has a glyph of its own for `codePoint`.
    bool Covers(char32_t codePoint) const { return IndexOf(codePoint) != 0; }

    /// The glyph of a code point; control characters are empty and have no advance.
    const Glyph& GlyphOf(char32_t codePoint);
    /// The glyph at a glyph index of the face, as shaping names them.
    const Glyph& GlyphAt(unsigned index);

    /// The advance of a character of plain text (see IsPlain) that the face has, or
    /// kNeedsLayout for any other. For the common code points of the BMP from a flat table
    /// that each character fills on first use, since measuring runs through here for every
    /// character.
    int PlainAdvanceOf(char32_t codePoint) {
        if (codePoint < kAdvanceTableSize && advances_[codePoint] != kUnknown) {
            return advances_[codePoint];
        }
        return RecordPlainAdvance(codePoint);
    }
    static constexpr int kNeedsLayout = -1;

    /// The face for HarfBuzz, made on first use through `hb`: positions in 1/64 pixel, each
    /// glyph's advance the whole pixels of GlyphAt, so a shaped line measures as it draws.
    hb_font_t* Shaper(const ShapingCalls& hb);

  private:
    // Code points below this have their advance in `advances_`: Latin, Greek, Cyrillic and the
    // other alphabets, and the general punctuation.
    static constexpr char32_t kAdvanceTableSize = 0x3000;
    static constexpr int kUnknown = INT_MIN;

    struct HbFontDeleter {
        decltype(&::hb_font_destroy) destroy;  // the loaded library's
        void operator()(hb_font_t* font) const { destroy(font); }
    };

    static std::unique_ptr<RealizedFont> Load(FT_Library library, const FontFile& file);
    Glyph Render(FT_UInt index);
    Glyph RenderColour(FT_UInt index);
    int RecordPlainAdvance(char32_t codePoint);

    FT_Face face_;
    FontMetrics metrics_;
    double stretch_ = 0;     // a bitmap strike's scale to the line; 0 for outlines
    bool embolden_ = false;  // outlines drawn bolder than the font's own weight
    int shaperScale_ = 0;    // the em in 1/64 pixel
    std::array<std::optional<Glyph>, 256> latin_;
    std::array<int, kAdvanceTableSize> advances_;
    std::unordered_map<char32_t, Glyph> others_;
    std::unordered_map<unsigned, Glyph> byIndex_;
    std::unique_ptr<hb_font_t, HbFontDeleter> shaper_;
};

/// The cell height of a font whose LOGFONT leaves it open (lfHeight 0), and of the "System"
/// font every context starts with.
constexpr LONG kDefaultFontHeight = 16;

}  // namespace gyrola::device
