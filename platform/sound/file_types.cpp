#include "sound/file_types.h"

#include <array>

namespace gyrola::device::sound {

namespace {

struct FileType {
    std::string_view extension;
    bool handheld;  // played by the handheld's library, so also with --formats mp3
};

// One line a format's names; a new format adds its line here, its case to SniffFormat and
// its decoder to OpenDecoder.
constexpr std::array kFileTypes{
    FileType{".mp3", true},    // MPEG audio
    FileType{".flac", false},  // FLAC
    FileType{".ogg", false},   // Ogg Vorbis, Opus or FLAC
    FileType{".oga", false},   // Ogg audio
    FileType{".opus", false},  // Ogg Opus
    FileType{".m4a", false},   // AAC or ALAC in MP4
};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool PlaysFileType(std::string_view extension, Formats formats) {
    for (const FileType& type : kFileTypes) {
        if ((type.handheld || formats == Formats::kAll) &&
            SameIgnoringCase(type.extension, extension)) {
            return true;
        }
    }
    return false;
}

}  // namespace gyrola::device::sound
