#include "gdi/font_face.h"

#include <fontconfig/fontconfig.h>

#include FT_TRUETYPE_TABLES_H

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gyrola::device {

namespace {

// Heights beyond this many pixels are held to it: the handheld's fonts are far smaller.
constexpr int kMaxFontHeight = 256;

constexpr char kFamily[] = "DejaVu Sans";

// Where Debian puts the two faces. Looking there first spares loading fontconfig's whole
// configuration, which costs more than all the rest of the device's start.
constexpr char kStandardRegular[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kStandardBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::optional<std::string> Readable(const char* path) {
    if (access(path, R_OK) != 0) return std::nullopt;
    return path;
}

// Rounds a / b to the nearest integer, halves up, for positive b.
long DivRound(long a, long b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Asks fontconfig for DejaVu Sans at the weight and checks that it found that very face, not
// a stand-in: the metrics of the device's text depend on it.
std::optional<std::string> LocateFace(FcConfig* config, bool bold) {
    const int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<std::string> path;
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int foundWeight = -1;
    int foundWidth = -1;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WEIGHT, 0, &foundWeight) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WIDTH, 0, &foundWidth) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(family), kFamily) == 0 && foundWeight == weight &&
        foundWidth == FC_WIDTH_NORMAL) {
        path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
    return path;
}

}  // namespace

std::unique_ptr<RealizedFont> RealizedFont::Open(FT_Library library, const std::string& path,
                                                 int height, int weight) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
    auto font = std::make_unique<RealizedFont>(face);

    // Cell height = ascent + descent as the font's Windows metrics give them.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const long ascender = os2 ? os2->usWinAscent : face->ascender;
    const long descender = os2 ? os2->usWinDescent : -face->descender;
    const long total = std::max(1L, ascender + descender);
    const long unitsPerEm = std::max<long>(1, face->units_per_EM);
    height = std::clamp(height == 0 ? kDefaultFontHeight : height, -kMaxFontHeight, kMaxFontHeight);
    long cell;
    long em;
    if (height > 0) {
        cell = height;
        em = std::max(1L, DivRound(cell * unitsPerEm, total));
    } else {
        em = -height;
        cell = std::max(1L, DivRound(em * total, unitsPerEm));
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return nullptr;

    FontMetrics& m = font->metrics_;
    m.height = static_cast<int>(cell);
    m.ascent = static_cast<int>(std::min(cell, DivRound(ascender * em, unitsPerEm)));
    m.descent = m.height - m.ascent;
    m.internalLeading = static_cast<int>(cell - em);
    m.maxCharWidth = static_cast<int>(DivRound(face->max_advance_width * em, unitsPerEm));
    m.weight = weight;
    m.aveCharWidth = font->AdvanceOf(U'x');
    return font;
}

RealizedFont::~RealizedFont() {
    FT_Done_Face(face_);
}

const Glyph& RealizedFont::GlyphOf(char32_t codePoint) {
    if (codePoint < latin_.size()) {
        std::optional<Glyph>& slot = latin_[codePoint];
        if (!slot) slot = Render(codePoint);
        return *slot;
    }
    auto it = others_.find(codePoint);
    if (it == others_.end()) it = others_.emplace(codePoint, Render(codePoint)).first;
    return it->second;
}

int RealizedFont::RecordAdvance(char32_t codePoint) {
    const int advance = GlyphOf(codePoint).advance;
    if (codePoint < kAdvanceTableSize) advances_[codePoint] = advance;
    return advance;
}

Glyph RealizedFont::Render(char32_t codePoint) {
    Glyph glyph;
    if (codePoint < 0x20 || codePoint == 0x7F) return glyph;  // control characters: nothing
    const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    glyph.advance = static_cast<int>((slot->advance.x + 32) / 64);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer) return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    const int pitch = bitmap.pitch;
    // A negative pitch means the rows run upwards from the end of the buffer.
    const unsigned char* top =
        pitch >= 0 ? bitmap.buffer
                   : bitmap.buffer + static_cast<std::ptrdiff_t>(glyph.height - 1) * -pitch;
    for (int y = 0; y < glyph.height; ++y) {
        std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width,
                    top + static_cast<std::ptrdiff_t>(y) * pitch, glyph.width);
    }
    return glyph;
}

FontCache::FontCache() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontCache::~FontCache() {
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
}

std::optional<std::string> FontCache::FindFile(bool bold) {
    // Both faces are looked up in one go: loading fontconfig's configuration is the slow part,
    // so it is only asked when a face is not at its standard place.
    if (!located_) {
        located_ = true;
        regularFile_ = Readable(kStandardRegular);
        boldFile_ = Readable(kStandardBold);
        if (!regularFile_ || !boldFile_) {
            if (FcConfig* config = FcInitLoadConfigAndFonts()) {
                regularFile_ = LocateFace(config, false);
                boldFile_ = LocateFace(config, true);
                FcConfigDestroy(config);
            }
        }
    }
    return bold ? boldFile_ : regularFile_;
}

RealizedFont* FontCache::Realize(const LOGFONTW& logfont) {
    if (!library_) return nullptr;
    // Every face name stands for DejaVu Sans; weight 600 and above takes its bold face.
    const bool bold = logfont.lfWeight >= 600;
    const int height = std::clamp<int>(logfont.lfHeight, -kMaxFontHeight, kMaxFontHeight);
    const auto key = std::make_pair(bold, height == 0 ? kDefaultFontHeight : height);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    const std::optional<std::string> path = FindFile(bold);
    std::unique_ptr<RealizedFont> font =
        path ? RealizedFont::Open(library_, *path, key.second, bold ? FW_BOLD : FW_NORMAL)
             : nullptr;
    RealizedFont* raw = font.get();
    if (font) faces_.emplace(key, std::move(font));
    return raw;
}

}  // namespace gyrola::device
