#include "gdi/text_layout.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "gdi/bidi.h"
#include "gdi/char_class.h"
#include "gdi/emoji.h"
#include "gdi/shaping_library.h"
#include "kernel/debug_trace.h"

namespace gyrola::device {

namespace {

// Characters of one font, script and embedding level, shaped together.
struct Run {
    std::size_t begin = 0;  // characters [begin, end)
    std::size_t end = 0;
    RealizedFont* font = nullptr;
    hb_script_t script = HB_SCRIPT_COMMON;
    std::uint8_t level = 0;
};

// 1/64 pixel to whole pixels, to the nearest.
int WholePixels(hb_position_t v) {
    return static_cast<int>(std::floor((v + 32) / 64.0));
}

// A line's characters, and the first unit of each with the text's end after the last.
struct Characters {
    std::vector<char32_t> codes;
    std::vector<std::size_t> units;
};

Characters CharactersOf(std::u16string_view text) {
    Characters characters;
    ForEachCharacter(text, [&](std::size_t i, char32_t c) {
        characters.codes.push_back(c);
        characters.units.push_back(i);
        return true;
    });
    characters.units.push_back(text.size());
    return characters;
}

bool IsMark(const ShapingCalls& hb, hb_unicode_funcs_t* unicode, char32_t c) {
    switch (hb.hb_unicode_general_category(unicode, c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

// How character `i` is shown: as emoji when asked for with U+FE0F or emoji by default, as text
// when asked for with U+FE0E, else as any font has it.
FontCache::Look LookOf(std::span<const char32_t> codes, std::size_t i) {
    const char32_t next = i + 1 < codes.size() ? codes[i + 1] : 0;
    if (next == kEmojiPresentationSelector) return FontCache::Look::kColour;
    if (next == kTextPresentationSelector) return FontCache::Look::kText;
    return HasEmojiPresentation(codes[i]) ? FontCache::Look::kColour : FontCache::Look::kAny;
}

// The font for the character that `codes` [i, end) compose to, when they compose to one
// (a letter and its marks, Hangul jamo into a syllable) and some font has that character:
// the face where it has it, else a fallback. Null when they do not compose or none has it.
template <typename Compose>
RealizedFont* ComposedFont(FontCache& cache, RealizedFont& face, std::span<const char32_t> codes,
                           std::size_t i, std::size_t& end, Compose compose) {
    char32_t composed = codes[i];
    end = i + 1;
    for (char32_t next = 0; end < codes.size() && compose(composed, codes[end], next); ++end) {
        composed = next;
    }
    if (end == i + 1) return nullptr;
    if (face.Covers(composed)) return &face;
    return cache.Fallback(face, composed);
}

// The font each character is drawn with: the face where it has the character, else a
// fallback that has it, else the face (which draws its missing-glyph box). Characters that
// compose to one (text in its decomposed form) take the font of the character they compose
// to, so that the shaper can draw them as that one. A mark or joiner stays with the font of
// the character before it when that font has it, and so does the character after a zero-width
// joiner, so that an emoji sequence reaches the shaper whole; a character shown as emoji takes
// a colour font first, where one has it.
template <typename IsMarkOf, typename Compose>
std::vector<RealizedFont*> ChooseFonts(FontCache& cache, RealizedFont& face,
                                       std::span<const char32_t> codes, IsMarkOf isMark,
                                       Compose compose) {
    std::vector<RealizedFont*> fonts(codes.size(), &face);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        RealizedFont* previous = i > 0 ? fonts[i - 1] : nullptr;
        const bool afterJoiner = i > 0 && codes[i - 1] == 0x200D;
        if (IsControl(c) || (c >= 0x80 && c < 0xA0)) continue;  // nothing to search for
        std::size_t end = i + 1;
        if (!isMark(c) && !JoinsPrevious(c)) {
            if (RealizedFont* whole = ComposedFont(cache, face, codes, i, end, compose)) {
                std::fill(fonts.begin() + static_cast<std::ptrdiff_t>(i),
                          fonts.begin() + static_cast<std::ptrdiff_t>(end), whole);
                i = end - 1;
                continue;
            }
        }
        if (previous && JoinsPrevious(c)) {
            fonts[i] = previous;  // the shaper hides a joiner its font lacks
        } else if (previous && (isMark(c) || afterJoiner) && previous->Covers(c)) {
            fonts[i] = previous;
        } else if (RealizedFont* emoji = LookOf(codes, i) == FontCache::Look::kColour
                                             ? cache.Fallback(face, c, FontCache::Look::kColour)
                                             : nullptr) {
            fonts[i] = emoji;
        } else if (!face.Covers(c)) {
            // Text asked for in its text form prefers a font that is no colour font.
            const FontCache::Look look = LookOf(codes, i) == FontCache::Look::kText
                                             ? FontCache::Look::kText
                                             : FontCache::Look::kAny;
            RealizedFont* fallback = cache.Fallback(face, c, look);
            if (!fallback && look != FontCache::Look::kAny) fallback = cache.Fallback(face, c);
            if (fallback) fonts[i] = fallback;
        }
    }
    return fonts;
}

// The script of each character; common and inherited characters (spaces, digits, marks) take
// the script of the characters around them, those before the first letter the next one's.
std::vector<hb_script_t> ResolveScripts(const ShapingCalls& hb, std::span<const char32_t> codes,
                                        hb_unicode_funcs_t* unicode) {
    std::vector<hb_script_t> scripts(codes.size(), HB_SCRIPT_COMMON);
    hb_script_t current = HB_SCRIPT_COMMON;
    std::size_t firstReal = codes.size();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const hb_script_t script = hb.hb_unicode_script(unicode, codes[i]);
        if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
            script != HB_SCRIPT_UNKNOWN) {
            current = script;
            firstReal = std::min(firstReal, i);
        }
        scripts[i] = current;
    }
    for (std::size_t i = 0; i < firstReal && firstReal < codes.size(); ++i) {
        scripts[i] = scripts[firstReal];
    }
    return scripts;
}

// Scripts that the plain path draws. Shaped in a line with other scripts, they keep the plain
// path's look: no kerning and no optional ligatures.
bool IsPlainScript(hb_script_t script) {
    return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
           script == HB_SCRIPT_ARMENIAN || script == HB_SCRIPT_GEORGIAN ||
           script == HB_SCRIPT_COMMON;
}

class Buffer {
  public:
    explicit Buffer(const ShapingCalls& hb) : hb_(hb), buffer_(hb.hb_buffer_create()) {}
    ~Buffer() { hb_.hb_buffer_destroy(buffer_); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    hb_buffer_t* get() const { return buffer_; }

  private:
    const ShapingCalls& hb_;
    hb_buffer_t* buffer_;
};

// Splits a line into runs of one font, script and embedding level, in logical order.
std::vector<Run> Itemize(const ShapingCalls& hb, FontCache& cache, RealizedFont& face,
                         std::span<const char32_t> codes) {
    hb_unicode_funcs_t* unicode = hb.hb_unicode_funcs_get_default();
    const std::vector<RealizedFont*> fonts = ChooseFonts(
        cache, face, codes, [&](char32_t c) { return IsMark(hb, unicode, c); },
        [&](char32_t a, char32_t b, char32_t& ab) {
            hb_codepoint_t composed = 0;
            if (!hb.hb_unicode_compose(unicode, a, b, &composed)) return false;
            ab = composed;
            return true;
        });
    const std::vector<hb_script_t> scripts = ResolveScripts(hb, codes, unicode);
    const std::vector<std::uint8_t> levels = BidiLevels(hb, codes);
    std::vector<Run> runs;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (runs.empty() || runs.back().font != fonts[i] || runs.back().script != scripts[i] ||
            runs.back().level != levels[i]) {
            runs.push_back({i, i, fonts[i], scripts[i], levels[i]});
        }
        runs.back().end = i + 1;
    }
    return runs;
}

// Appends `glyph` to `line` at the pen position at its end. A control character draws nothing
// and takes no room, but a tab moves to the next multiple of `tabWidth` when that is > 0.
void Place(ShapedGlyph glyph, std::u16string_view text, int tabWidth, ShapedLine& line) {
    glyph.x = line.width;
    if (glyph.cluster < text.size() && IsControl(text[glyph.cluster])) {
        glyph.visible = false;
        glyph.advance = 0;
        if (text[glyph.cluster] == u'\t' && tabWidth > 0) {
            glyph.advance = static_cast<int>((line.width / tabWidth + 1) * tabWidth - line.width);
        }
    }
    line.width += glyph.advance;
    line.glyphs.push_back(glyph);
}

// Shapes the units [first, last) of `text` as one run and appends its glyphs to `line`. The
// rest of the text is the shaper's context.
void ShapeRun(const ShapingCalls& hb, const Run& run, std::u16string_view text, std::size_t first,
              std::size_t last, int tabWidth, hb_buffer_t* buffer, ShapedLine& line) {
    static constexpr hb_feature_t kPlainFeatures[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb.hb_buffer_clear_contents(buffer);
    hb.hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(text.data()),
                           static_cast<int>(text.size()), static_cast<unsigned>(first),
                           static_cast<int>(last - first));
    hb.hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb.hb_buffer_set_script(buffer, run.script);
    hb.hb_buffer_set_flags(
        buffer, static_cast<hb_buffer_flags_t>((first == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                               (last == text.size() ? HB_BUFFER_FLAG_EOT : 0)));
    const bool plain = IsPlainScript(run.script);
    hb.hb_shape(run.font->Shaper(hb), buffer, plain ? kPlainFeatures : nullptr,
                plain ? std::size(kPlainFeatures) : 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb.hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb.hb_buffer_get_glyph_positions(buffer, nullptr);
    for (unsigned k = 0; k < count; ++k) {
        Place({run.font, infos[k].codepoint, 0, WholePixels(positions[k].x_advance),
               WholePixels(positions[k].x_offset), WholePixels(positions[k].y_offset),
               infos[k].cluster, true},
              text, tabWidth, line);
    }
}

}  // namespace

ShapedLine ShapeLine(FontCache& cache, RealizedFont& face, std::u16string_view text, int tabWidth) {
    std::string why;
    const ShapingCalls* hb = LoadShaping(&why);
    if (!hb) {
        static std::once_flag told;
        std::call_once(told, [&] {
            DebugTrace("text: %s; lines that need shaping are drawn unshaped", why.c_str());
        });
        return UnshapedLine(cache, face, text, tabWidth);
    }
    ShapedLine line;
    const Characters characters = CharactersOf(text);
    if (characters.codes.empty()) return line;
    const std::vector<Run> runs = Itemize(*hb, cache, face, characters.codes);
    std::vector<std::uint8_t> levels;
    for (const Run& run : runs) levels.push_back(run.level);
    const Buffer buffer(*hb);
    for (const std::size_t r : VisualOrder(levels)) {
        const Run& run = runs[r];
        ShapeRun(*hb, run, text, characters.units[run.begin], characters.units[run.end], tabWidth,
                 buffer.get(), line);
    }
    return line;
}

ShapedLine UnshapedLine(FontCache& cache, RealizedFont& face, std::u16string_view text,
                        int tabWidth) {
    ShapedLine line;
    const Characters characters = CharactersOf(text);
    // Without HarfBuzz no character is known to be a mark, nor to compose with another.
    const std::vector<RealizedFont*> fonts = ChooseFonts(
        cache, face, characters.codes, [](char32_t) { return false; },
        [](char32_t, char32_t, char32_t&) { return false; });
    for (std::size_t i = 0; i < characters.codes.size(); ++i) {
        RealizedFont* font = fonts[i];
        const unsigned index = font->IndexOf(characters.codes[i]);
        Place({font, index, 0, font->GlyphAt(index).advance, 0, 0,
               static_cast<std::uint32_t>(characters.units[i]), true},
              text, tabWidth, line);
    }
    return line;
}

void Respace(ShapedLine& line, std::span<const int> unitAdvances) {
    // Where each cluster ends: at the next cluster's first unit in logical order.
    std::vector<bool> starts(unitAdvances.size() + 1, false);
    for (const ShapedGlyph& glyph : line.glyphs) {
        if (glyph.cluster < unitAdvances.size()) starts[glyph.cluster] = true;
    }
    starts[unitAdvances.size()] = true;
    std::int64_t pen = 0;
    for (std::size_t g = 0; g < line.glyphs.size();) {
        const std::uint32_t cluster = line.glyphs[g].cluster;
        const std::int64_t start = line.glyphs[g].x;
        std::int64_t advance = 0;
        for (std::size_t u = cluster; u < unitAdvances.size() && (u == cluster || !starts[u]);
             ++u) {
            advance += unitAdvances[u];
        }
        bool firstOfCluster = true;
        for (; g < line.glyphs.size() && line.glyphs[g].cluster == cluster; ++g) {
            ShapedGlyph& glyph = line.glyphs[g];
            glyph.x = pen + (glyph.x - start);
            glyph.advance = firstOfCluster ? static_cast<int>(ClampCoordinate(advance)) : 0;
            firstOfCluster = false;
        }
        pen += advance;
    }
    line.width = pen;
}

TextExtent MeasureShaped(const ShapedLine& line, std::size_t length, int maxExtent,
                         int* partialWidths) {
    std::vector<std::int64_t> clusterWidths(length, 0);
    std::vector<bool> starts(length + 1, false);
    for (const ShapedGlyph& glyph : line.glyphs) {
        if (glyph.cluster >= length) continue;
        clusterWidths[glyph.cluster] += glyph.advance;
        starts[glyph.cluster] = true;
    }
    starts[length] = true;
    TextExtent extent;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        sum += clusterWidths[i];
        if (partialWidths) partialWidths[i] = ClampCoordinate(sum);
        if (starts[i + 1] && sum <= maxExtent) extent.fit = static_cast<int>(i + 1);
    }
    extent.width = line.width;
    return extent;
}

void DrawShaped(const Target& target, const ShapedLine& line, POINT at, const RECT& limit,
                COLORREF color) {
    const std::uint32_t pixel = SwapRedBlue(color & 0xFFFFFF);
    for (const ShapedGlyph& shaped : line.glyphs) {
        if (!shaped.visible) continue;
        const Glyph& glyph = shaped.font->GlyphAt(shaped.index);
        const POINT corner{ClampCoordinate(std::int64_t{at.x} + shaped.x + shaped.dx + glyph.left),
                           ClampCoordinate(std::int64_t{at.y} + shaped.font->metrics().ascent -
                                           shaped.dy - glyph.top)};
        if (!glyph.coverage.empty()) {
            BlendCoverage(target, corner, glyph.coverage, glyph.width, glyph.height, limit, pixel);
        } else if (!glyph.colour.empty()) {
            BlendColours(target, corner, glyph.colour, glyph.width, glyph.height, limit);
        }
    }
}

}  // namespace gyrola::device
