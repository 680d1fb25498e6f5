#include "gdi/font_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace gyrola::device {

namespace {

// Heights beyond this many pixels are held to it, as the faces hold them.
constexpr int kMaxFontHeight = 256;

constexpr char kFamily[] = "DejaVu Sans";

// Where Debian puts the two faces. Looking there first spares loading fontconfig's whole
// configuration, which costs more than all the rest of the device's start.
constexpr char kStandardRegular[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kStandardBold[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::optional<FontFile> Readable(const char* path) {
    if (access(path, R_OK) != 0) return std::nullopt;
    return FontFile{path, 0};
}

bool IsBold(int weight) {
    return weight >= 600;
}

// Fills in what fontconfig's configuration adds to a pattern, and returns its best match.
FcPattern* BestMatch(FcConfig* config, FcPattern* pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// A pattern of the given weight in roman style.
FcPattern* Styled(bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    return pattern;
}

// The file and face number of a match.
std::optional<FontFile> FileOf(FcPattern* match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    return FontFile{reinterpret_cast<const char*>(file), index};
}

// Asks fontconfig for DejaVu Sans at the weight and checks that it found that very face, not
// a stand-in: the metrics of the device's text depend on it.
std::optional<FontFile> LocateFace(FcConfig* config, bool bold) {
    FcPattern* pattern = Styled(bold);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPattern* match = BestMatch(config, pattern);
    if (!match) return std::nullopt;
    std::optional<FontFile> file;
    FcChar8* family = nullptr;
    int foundWeight = -1;
    int foundWidth = -1;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WEIGHT, 0, &foundWeight) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WIDTH, 0, &foundWidth) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(family), kFamily) == 0 &&
        foundWeight == (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR) &&
        foundWidth == FC_WIDTH_NORMAL) {
        file = FileOf(match);
    }
    FcPatternDestroy(match);
    return file;
}

}  // namespace

FontCache::FontCache() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontCache::~FontCache() {
    faces_.clear();
    fallbackFaces_.clear();
    for (const Candidate& candidate : candidates_) FcCharSetDestroy(candidate.characters);
    if (config_) FcConfigDestroy(config_);
    if (library_) FT_Done_FreeType(library_);
}

FcConfig* FontCache::Config() {
    if (!configLoaded_) {
        configLoaded_ = true;
        config_ = FcInitLoadConfigAndFonts();
    }
    return config_;
}

std::optional<FontFile> FontCache::FindFile(bool bold) {
    // Both faces are looked up in one go, and fontconfig only when a face is not at its
    // standard place.
    if (!located_) {
        located_ = true;
        regularFile_ = Readable(kStandardRegular);
        boldFile_ = Readable(kStandardBold);
        if (!regularFile_ || !boldFile_) {
            if (FcConfig* config = Config()) {
                regularFile_ = LocateFace(config, false);
                boldFile_ = LocateFace(config, true);
            }
        }
    }
    return bold ? boldFile_ : regularFile_;
}

RealizedFont* FontCache::Realize(const LOGFONTW& logfont) {
    if (!library_) return nullptr;
    // Every face name stands for DejaVu Sans; weight 600 and above takes its bold face.
    const bool bold = IsBold(logfont.lfWeight);
    const int height = std::clamp<int>(logfont.lfHeight, -kMaxFontHeight, kMaxFontHeight);
    const auto key =
        std::make_pair(bold, height == 0 ? static_cast<int>(kDefaultFontHeight) : height);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    const std::optional<FontFile> file = FindFile(bold);
    std::unique_ptr<RealizedFont> font =
        file ? RealizedFont::Open(library_, *file, key.second, bold ? FW_BOLD : FW_NORMAL)
             : nullptr;
    RealizedFont* raw = font.get();
    if (font) faces_.emplace(key, std::move(font));
    return raw;
}

const FontCache::Candidate* FontCache::FindCandidate(char32_t codePoint, bool bold, Look look) {
    // A font already found for another character is asked first: a script's characters
    // mostly come from one font, and fontconfig's matching is far slower than this.
    for (const Candidate& candidate : candidates_) {
        if (candidate.bold == bold && candidate.look == look &&
            FcCharSetHasChar(candidate.characters, codePoint)) {
            return &candidate;
        }
    }
    FcConfig* config = Config();
    if (!config) return nullptr;
    FcPattern* pattern = Styled(bold);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    if (look == Look::kAny) {
        // The best match is the closest font, whether or not it has the character.
        FcPattern* match = BestMatch(config, pattern);
        if (!match) return nullptr;
        const Candidate* found = AddCandidate(match, codePoint, bold, look);
        FcPatternDestroy(match);
        return found;
    }
    // A look asked for weighs less with fontconfig than the family and the weight, so the face
    // itself may come before the colour font that has an emoji: the fonts are taken from the
    // closest on, and the first that has the character and the look is the one.
    FcPatternAddBool(pattern, FC_COLOR, look == Look::kColour);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted) return nullptr;
    const Candidate* found = nullptr;
    for (int i = 0; i < sorted->nfont && !found; ++i) {
        FcBool hasColour = FcFalse;
        FcPatternGetBool(sorted->fonts[i], FC_COLOR, 0, &hasColour);
        if ((hasColour == FcTrue) == (look == Look::kColour)) {
            found = AddCandidate(sorted->fonts[i], codePoint, bold, look);
        }
    }
    FcFontSetDestroy(sorted);
    return found;
}

const FontCache::Candidate* FontCache::AddCandidate(FcPattern* font, char32_t codePoint, bool bold,
                                                    Look look) {
    FcCharSet* characters = nullptr;
    const std::optional<FontFile> file = FileOf(font);
    if (!file || FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
        !FcCharSetHasChar(characters, codePoint)) {
        return nullptr;
    }
    return &candidates_.emplace_back(Candidate{*file, bold, look, FcCharSetCopy(characters)});
}

RealizedFont* FontCache::Fallback(const RealizedFont& face, char32_t codePoint, Look look) {
    auto& answers = fallbacks_[&face];
    const char32_t key = codePoint | (static_cast<char32_t>(look) << kLookShift);
    const auto known = answers.find(key);
    if (known != answers.end()) return known->second;

    RealizedFont* font = nullptr;
    const bool bold = IsBold(face.metrics().weight);
    if (const Candidate* candidate = library_ ? FindCandidate(codePoint, bold, look) : nullptr) {
        auto& slot = fallbackFaces_[{candidate->file, &face}];
        if (!slot) slot = RealizedFont::OpenFallback(library_, candidate->file, face.metrics());
        if (slot && slot->Covers(codePoint)) font = slot.get();
    }
    answers.emplace(key, font);
    return font;
}

}  // namespace gyrola::device
