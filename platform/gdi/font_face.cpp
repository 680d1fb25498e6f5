#include "gdi/font_face.h"

#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/char_class.h"

namespace gyrola::device {

namespace {

// Heights beyond this many pixels are held to it: the handheld's fonts are far smaller.
constexpr int kMaxFontHeight = 256;

// Rounds a / b to the nearest integer, halves up, for positive b.
long DivRound(long a, long b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// The ascent and descent of a face's cell in font units: its Windows metrics, which bound
// every glyph, or else its typographic ones.
std::pair<long, long> CellUnits(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        return {os2->usWinAscent, os2->usWinDescent};
    }
    return {face->ascender, -face->descender};
}

// The height of a lower-case x in font units: from the OS/2 table where it says, else from the
// outline of 'x'; 0 when the font has neither.
double XHeightUnits(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version >= 2 && os2->sxHeight > 0) return os2->sxHeight;
    if (!FT_IS_SCALABLE(face) || FT_Get_Char_Index(face, U'x') == 0) return 0;
    if (FT_Load_Char(face, U'x', FT_LOAD_NO_SCALE) != 0) return 0;
    return static_cast<double>(face->glyph->metrics.horiBearingY);
}

// The weights of the source pixels under each of `out` pixels that span `in` source pixels:
// an area average, which keeps a colour picture's detail when it shrinks several times.
std::vector<std::vector<std::pair<int, double>>> BoxWeights(int in, int out) {
    std::vector<std::vector<std::pair<int, double>>> weights(out);
    const double step = static_cast<double>(in) / out;
    for (int o = 0; o < out; ++o) {
        const double from = o * step;
        const double to = std::min<double>(in, (o + 1) * step);
        for (int s = static_cast<int>(from); s < in && s < to; ++s) {
            const double w = std::min<double>(to, s + 1) - std::max<double>(from, s);
            if (w > 0) weights[o].emplace_back(s, w);
        }
    }
    return weights;
}

// Shrinks or grows a premultiplied BGRA bitmap to width x height, as 0xAARRGGBB.
std::vector<std::uint32_t> ScaleBgra(const FT_Bitmap& bitmap, int width, int height) {
    const auto columns = BoxWeights(static_cast<int>(bitmap.width), width);
    const auto rows = BoxWeights(static_cast<int>(bitmap.rows), height);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            double total = 0;
            for (const auto& [sy, wy] : rows[y]) {
                const unsigned char* line =
                    bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
                for (const auto& [sx, wx] : columns[x]) {
                    const unsigned char* p = line + 4 * sx;
                    const double w = wx * wy;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c] * w;
                    total += w;
                }
            }
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                const auto v = static_cast<std::uint32_t>(
                    std::clamp(std::lround(total > 0 ? sum[c] / total : 0), 0L, 255L));
                pixel |= v << (8 * c);  // B, G, R, A from the lowest byte up
            }
            out[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    }
    return out;
}

// The whole-pixel advance of a glyph as HarfBuzz asks for it, in 1/64 pixel.
hb_position_t ShapedAdvance(hb_font_t*, void* font, hb_codepoint_t glyph, void*) {
    return static_cast<RealizedFont*>(font)->GlyphAt(glyph).advance * 64;
}

}  // namespace

std::unique_ptr<RealizedFont> RealizedFont::Load(FT_Library library, const FontFile& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
    return std::make_unique<RealizedFont>(face);
}

std::unique_ptr<RealizedFont> RealizedFont::Open(FT_Library library, const FontFile& file,
                                                 int height, int weight) {
    std::unique_ptr<RealizedFont> font = Load(library, file);
    if (!font) return nullptr;
    const FT_Face face = font->face_;

    // Cell height = ascent + descent as the font's Windows metrics give them.
    const auto [ascender, descender] = CellUnits(face);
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
    font->shaperScale_ = static_cast<int>(em * 64);

    FontMetrics& m = font->metrics_;
    m.height = static_cast<int>(cell);
    m.ascent = static_cast<int>(std::min(cell, DivRound(ascender * em, unitsPerEm)));
    m.descent = m.height - m.ascent;
    m.internalLeading = static_cast<int>(cell - em);
    m.maxCharWidth = static_cast<int>(DivRound(face->max_advance_width * em, unitsPerEm));
    m.weight = weight;
    m.aveCharWidth = font->PlainAdvanceOf(U'x');
    m.xHeight = XHeightUnits(face) * static_cast<double>(em) / static_cast<double>(unitsPerEm);
    return font;
}

std::unique_ptr<RealizedFont> RealizedFont::OpenFallback(FT_Library library, const FontFile& file,
                                                         const FontMetrics& face) {
    std::unique_ptr<RealizedFont> font = Load(library, file);
    if (!font) return nullptr;
    const FT_Face ft = font->face_;
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HEAD));
    const double unitsPerEm = ft->units_per_EM ? ft->units_per_EM : head ? head->Units_Per_EM : 0;
    const double ascender = static_cast<double>(CellUnits(ft).first);
    if (unitsPerEm <= 0 || ascender <= 0) return nullptr;
    // A fallback is drawn the size of the face beside it: its lower-case x as tall as the
    // face's, so that a script's letters (whose fonts give their Latin x-height to match) look
    // the size of the Latin around them. Fonts for scripts with marks stacked high reserve a
    // tall ascent, so an ascent matched to the face's is the least size, and a tenth more than
    // the face's em the most. Without an x-height, the ascent is matched.
    const double faceEm = face.height - face.internalLeading;
    const double least = std::min(faceEm, face.ascent * unitsPerEm / ascender);
    const double xHeight = XHeightUnits(ft);
    const double em = xHeight > 0 && face.xHeight > 0
                          ? std::clamp(face.xHeight * unitsPerEm / xHeight, least, faceEm * 1.1)
                          : least;

    if (FT_IS_SCALABLE(ft)) {
        // A face for bold text whose stand-in has no bold of its own (many fonts for
        // Chinese, Japanese and Indic scripts have not) draws it emboldened.
        font->embolden_ = face.weight >= 600 && !(ft->style_flags & FT_STYLE_FLAG_BOLD);
        const long pixels = std::max(1L, std::lround(em));
        if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixels)) != 0) return nullptr;
        font->shaperScale_ = static_cast<int>(pixels * 64);
    } else {
        // Colour emoji come as bitmap strikes of one size: the smallest strike at least as
        // large as the em, else the largest, is scaled to it.
        if (!FT_HAS_COLOR(ft) || ft->num_fixed_sizes <= 0) return nullptr;
        const auto ppem = [&](int i) { return ft->available_sizes[i].y_ppem / 64.0; };
        int strike = 0;
        for (int i = 1; i < ft->num_fixed_sizes; ++i) {
            const bool fits = ppem(i) >= em;
            const bool bestFits = ppem(strike) >= em;
            if ((fits && (!bestFits || ppem(i) < ppem(strike))) ||
                (!fits && !bestFits && ppem(i) > ppem(strike))) {
                strike = i;
            }
        }
        if (FT_Select_Size(ft, strike) != 0 || ppem(strike) <= 0) return nullptr;
        font->stretch_ = em / ppem(strike);
        font->shaperScale_ = static_cast<int>(std::lround(em * 64));
    }
    FontMetrics& m = font->metrics_;
    m = face;
    m.internalLeading = face.height - static_cast<int>(std::lround(em));
    m.aveCharWidth = std::max(0, font->PlainAdvanceOf(U'x'));
    m.xHeight = xHeight * em / unitsPerEm;
    return font;
}

RealizedFont::~RealizedFont() {
    shaper_.reset();
    FT_Done_Face(face_);
}

const Glyph& RealizedFont::GlyphOf(char32_t codePoint) {
    const auto render = [&] { return IsControl(codePoint) ? Glyph{} : Render(IndexOf(codePoint)); };
    if (codePoint < latin_.size()) {
        std::optional<Glyph>& slot = latin_[codePoint];
        if (!slot) slot = render();
        return *slot;
    }
    auto it = others_.find(codePoint);
    if (it == others_.end()) it = others_.emplace(codePoint, render()).first;
    return it->second;
}

const Glyph& RealizedFont::GlyphAt(unsigned index) {
    auto it = byIndex_.find(index);
    if (it == byIndex_.end()) it = byIndex_.emplace(index, Render(index)).first;
    return it->second;
}

int RealizedFont::RecordPlainAdvance(char32_t codePoint) {
    const int advance = IsPlain(codePoint) && (IsControl(codePoint) || Covers(codePoint))
                            ? GlyphOf(codePoint).advance
                            : kNeedsLayout;
    if (codePoint < kAdvanceTableSize) advances_[codePoint] = advance;
    return advance;
}

Glyph RealizedFont::Render(FT_UInt index) {
    if (stretch_ > 0) return RenderColour(index);
    Glyph glyph;
    const FT_GlyphSlot slot = face_->glyph;
    if (embolden_) {
        if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_LIGHT) != 0) return glyph;
        FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return glyph;
    } else if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        return glyph;
    }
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

Glyph RealizedFont::RenderColour(FT_UInt index) {
    Glyph glyph;
    if (FT_Load_Glyph(face_, index, FT_LOAD_COLOR) != 0) return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    glyph.advance = static_cast<int>(std::lround(slot->advance.x / 64.0 * stretch_));
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || !bitmap.buffer || bitmap.width == 0 ||
        bitmap.rows == 0 || bitmap.pitch < 0) {
        return glyph;
    }
    glyph.left = static_cast<int>(std::lround(slot->bitmap_left * stretch_));
    glyph.top = static_cast<int>(std::lround(slot->bitmap_top * stretch_));
    glyph.width = std::max(1, static_cast<int>(std::lround(bitmap.width * stretch_)));
    glyph.height = std::max(1, static_cast<int>(std::lround(bitmap.rows * stretch_)));
    glyph.colour = ScaleBgra(bitmap, glyph.width, glyph.height);
    return glyph;
}

hb_font_t* RealizedFont::Shaper(const ShapingCalls& hb) {
    if (shaper_) return shaper_.get();
    // The tables come through FreeType's face; HarfBuzz's own functions read them, except
    // the advances, which are this font's whole pixels.
    hb_face_t* face = hb.hb_ft_face_create_referenced(face_);
    hb_font_t* parent = hb.hb_font_create(face);
    hb.hb_face_destroy(face);
    hb.hb_font_set_scale(parent, shaperScale_, shaperScale_);
    hb_font_t* font = hb.hb_font_create_sub_font(parent);
    hb.hb_font_destroy(parent);
    hb_font_funcs_t* funcs = hb.hb_font_funcs_create();
    hb.hb_font_funcs_set_glyph_h_advance_func(funcs, ShapedAdvance, nullptr, nullptr);
    hb.hb_font_funcs_make_immutable(funcs);
    hb.hb_font_set_funcs(font, funcs, this, nullptr);
    hb.hb_font_funcs_destroy(funcs);
    shaper_ = {font, HbFontDeleter{hb.hb_font_destroy}};
    return font;
}

}  // namespace gyrola::device
