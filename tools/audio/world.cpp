/*
 * Builds a music library on disk from a fixed table of names and tags. Each row becomes one MP3,
 * made by MakeMp3 in the row's folder.
 */
#include "tools/audio/world.h"

#include <vector>

#include "tools/audio/fixtures.h"

namespace gyrola::fixtures {

namespace {

struct Track {
    const char* folder;
    const char* file;
    TagText tags;
};

// The second row deliberately mixes scripts: a Japanese folder, a file name with accents, Arabic
// and an emoji, and tags in Hebrew, Arabic and Greek. Folder and tag script therefore need not
// agree.
std::vector<Track> WorldTracks() {
    return {
        {"日本語", "01.mp3", {"夜の港へ", "ミナト楽団", "はじまりの本", ""}},
        {"日本語", "02 Ünïcødé مرحبا 🎵.mp3", {"שלום עולם", "فرقة الميناء", "Ελληνικά 🎵", ""}},
        {"中文", "01 月光下的河.mp3", {"月光下的河", "林小雨", "夜曲集", ""}},
        {"한국어", "01 봄날의 바다.mp3", {"봄날의 바다", "하늘빛", "첫 번째 이야기", ""}},
        {"العربية",
         "01 أغنية طويلة جدا عن البحر والقمر والليل.mp3",
         {"لا تتركني وحدي في الليل الطويل", "فرقة القمر", "أغاني البحر 2024", ""}},
        {"עברית", "01 שיר הים.mp3", {"שיר הים", "להקת האור", "קיץ 2023", ""}},
        {"हिन्दी", "01 नमस्ते दुनिया.mp3", {"नमस्ते दुनिया", "राग संगीत", "पहला गीत", ""}},
        {"ไทย", "01 สวัสดีชาวโลก.mp3", {"สวัสดีชาวโลก", "วงดนตรีทะเล", "เพลงแรก", ""}},
        {"Émojis 🎶", "01 🌊 Sea 🐚.mp3", {"🌊 Sea Shells 🐚", "Sun ☀️ Band", "🍎🍊🍋", ""}},
    };
}

}  // namespace

void MakeWorldLibrary(const std::filesystem::path& dir) {
    // One spec serves every track; the loop replaces just its tags, so the length set here applies
    // to all.
    Mp3Spec spec;
    spec.frames = 44100 * 20;  // twenty seconds: long enough to be seen playing
    for (const Track& track : WorldTracks()) {
        const auto folder = dir / track.folder;
        // Two rows share a folder, which works because create_directories accepts a directory that
        // already exists.
        std::filesystem::create_directories(folder);
        spec.tags = track.tags;
        MakeMp3(folder / track.file, spec);
    }
}

}  // namespace gyrola::fixtures
