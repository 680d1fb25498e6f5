// Fonts as FreeType faces at a pixel size, with their glyphs cached. Every face name maps to
// DejaVu Sans (Bold from weight 600), found at its standard place or else through fontconfig.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/gdi.h"

namespace gyrola::device {

/// One rendered character: its advance and its anti-aliased coverage.
struct Glyph {
    int advance = 0;  // whole pixels; measuring and drawing both step by this
    int left = 0;     // coverage offset from the pen position
    int top = 0;      // coverage top, pixels above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width x height, 0..255
};

struct FontMetrics {
    int height = 0;  // cell height: ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // cell height less the em size
    int aveCharWidth = 0;     // the advance of 'x'
    int maxCharWidth = 0;
    int weight = 0;
};

/// A face at one size. Glyphs are rendered on first use and kept.
class RealizedFont {
  public:
    /// Opens `path` with a cell height of `height` pixels (negative: em height, as LOGFONT
    /// reads it); null when FreeType cannot open the file.
    static std::unique_ptr<RealizedFont> Open(FT_Library library, const std::string& path,
                                              int height, int weight);
    /// Takes ownership of `face`.
    explicit RealizedFont(FT_Face face) : face_(face) { advances_.fill(-1); }
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const FontMetrics& metrics() const { return metrics_; }
    /// The glyph of a code point; control characters are empty and have no advance.
    const Glyph& GlyphOf(char32_t codePoint);
    /// The advance alone: for the common code points of the BMP from a flat table that each
    /// glyph fills on first use, since measuring runs through here for every character.
    int AdvanceOf(char32_t codePoint) {
        if (codePoint < kAdvanceTableSize && advances_[codePoint] >= 0) {
            return advances_[codePoint];
        }
        return RecordAdvance(codePoint);
    }

  private:
    // Code points below this have their advance in `advances_`: Latin, Greek, Cyrillic and the
    // other alphabets, and the general punctuation.
    static constexpr char32_t kAdvanceTableSize = 0x3000;

    Glyph Render(char32_t codePoint);
    int RecordAdvance(char32_t codePoint);

    FT_Face face_;
    FontMetrics metrics_;
    std::array<std::optional<Glyph>, 256> latin_;
    std::array<int, kAdvanceTableSize> advances_;  // -1: not known yet
    std::unordered_map<char32_t, Glyph> others_;
};

/// FreeType, fontconfig and the faces opened so far, one per weight and size.
class FontCache {
  public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The face for `logfont`, or null when the font file cannot be found or opened.
    RealizedFont* Realize(const LOGFONTW& logfont);

  private:
    std::optional<std::string> FindFile(bool bold);

    FT_Library library_ = nullptr;
    bool located_ = false;  // whether the files below were looked for
    std::optional<std::string> regularFile_;
    std::optional<std::string> boldFile_;
    std::map<std::pair<bool, int>, std::unique_ptr<RealizedFont>> faces_;
};

/// The cell height of a font whose LOGFONT leaves it open (lfHeight 0), and of the "System"
/// font every context starts with.
constexpr LONG kDefaultFontHeight = 16;

}  // namespace gyrola::device
