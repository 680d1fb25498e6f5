// The fonts opened so far: the device's face, DejaVu Sans (Bold from weight 600), found at its
// standard place or else through fontconfig, one per weight and size; and the fallback fonts
// that draw what it lacks, found through fontconfig when such a character is first met.
#pragma once

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gdi/font_face.h"

namespace gyrola::device {

class FontCache {
  public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The face for `logfont`, or null when the font file cannot be found or opened.
    RealizedFont* Realize(const LOGFONTW& logfont);

    /// The kinds of font a fallback may be: any, a colour font (for a character shown as
    /// emoji), or one that is not (for a character asked for in its text form).
    enum class Look { kAny, kColour, kText };

    /// A font that has `codePoint`, of the look asked for, sized to stand in for `face` (one of
    /// this cache's), for a character `face` lacks or one shown as emoji; null when no installed
    /// font has it. Each answer is kept.
    RealizedFont* Fallback(const RealizedFont& face, char32_t codePoint, Look look = Look::kAny);

  private:
    static constexpr int kLookShift = 24;  // above every code point, in the answers' keys

    // A font file fontconfig named for some character, with the characters it has.
    struct Candidate {
        FontFile file;
        bool bold = false;       // asked for with the bold weight
        Look look = Look::kAny;  // what it was asked for as
        FcCharSet* characters = nullptr;
    };

    FcConfig* Config();
    std::optional<FontFile> FindFile(bool bold);
    const Candidate* FindCandidate(char32_t codePoint, bool bold, Look look);
    /// Keeps `font` (a fontconfig match) as a candidate when it has `codePoint`.
    const Candidate* AddCandidate(FcPattern* font, char32_t codePoint, bool bold, Look look);

    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;  // loaded on first need: it costs more than the device's start
    bool configLoaded_ = false;
    bool located_ = false;  // whether the files below were looked for
    std::optional<FontFile> regularFile_;
    std::optional<FontFile> boldFile_;
    std::map<std::pair<bool, int>, std::unique_ptr<RealizedFont>> faces_;
    std::vector<Candidate> candidates_;  // in the order they were found
    // Fallback faces by file and the face they stand in for.
    std::map<std::pair<FontFile, const RealizedFont*>, std::unique_ptr<RealizedFont>>
        fallbackFaces_;
    // Each fallback asked for, by face and character (with the look asked for above
    // kLookShift); null where no font has it.
    std::unordered_map<const RealizedFont*, std::unordered_map<char32_t, RealizedFont*>> fallbacks_;
};

}  // namespace gyrola::device
