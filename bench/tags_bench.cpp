// The player's tag reader beside TagLib on the same 1,000 tagged tracks: title, artist, album
// and genre of each. The counter "speedup" is tracks per second, the player's over TagLib's.
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "playback/id3.h"
#include "side_by_side.h"
#include "support/test_device.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kTracks = 1000;

void Append(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

void AppendBe32(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(value >> shift & 0xFF);
}

// An ID3 v2.3 text frame in ISO-8859-1.
void AppendFrame(Bytes& bytes, const char* id, const std::string& text) {
    Append(bytes, id);
    AppendBe32(bytes, static_cast<std::uint32_t>(text.size() + 1));
    bytes.insert(bytes.end(), {0, 0, 0});
    Append(bytes, text);
}

// A track as taggers leave it: an ID3 v2.3 tag of four texts and padding, 8 KiB of MPEG
// frames, and on every other track an ID3 v1 tag as well.
Bytes Track(int i) {
    Bytes frames;
    char text[64];
    std::snprintf(text, sizeof text, "Track %d of the long evening", i);
    AppendFrame(frames, "TIT2", text);
    AppendFrame(frames, "TPE1", "The Quiet Hours");
    std::snprintf(text, sizeof text, "Album %d", i / 12);
    AppendFrame(frames, "TALB", text);
    AppendFrame(frames, "TCON", "Ambient");
    frames.resize(frames.size() + 512, 0);
    Bytes file = {'I', 'D', '3', 3, 0, 0};
    const auto size = static_cast<std::uint32_t>(frames.size());
    for (int shift = 21; shift >= 0; shift -= 7) file.push_back(size >> shift & 0x7F);
    file.insert(file.end(), frames.begin(), frames.end());
    for (int frame = 0; frame < 20; ++frame) {
        const std::size_t at = file.size();
        file.resize(at + 417, 0);
        file[at] = 0xFF;  // MPEG 1 layer III, 128 kbps, 44.1 kHz
        file[at + 1] = 0xFB;
        file[at + 2] = 0x90;
        file[at + 3] = 0x64;
    }
    if (i % 2 == 1) {
        Bytes v1(128, 0);
        std::snprintf(text, sizeof text, "TAGTrack %d", i);
        std::copy(text, text + std::strlen(text), v1.begin());
        file.insert(file.end(), v1.begin(), v1.end());
    }
    return file;
}

void BM_TagsBesideTagLib(benchmark::State& state) {
    gyrola::test::TestDevice device;
    const auto folder = device.storage() / "Tags";
    std::filesystem::create_directories(folder);
    std::vector<std::u16string> ours;
    std::vector<std::string> hosts;
    for (int i = 0; i < kTracks; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "t%d.mp3", i);
        const Bytes bytes = Track(i);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const std::u16string path = u"\\Tags\\" + std::u16string(name, name + std::strlen(name));
        ours.push_back(path);
        hosts.push_back((folder / name).string());
    }
    int read = 0;
    gyrola::bench::SideBySide(
        state,
        [&] {
            TrackTags tags;
            for (const auto& path : ours) read += ReadId3Tags(path.c_str(), &tags);
            benchmark::DoNotOptimize(tags);
        },
        [&] {
            for (const auto& path : hosts) {
                TagLib::MPEG::File file(path.c_str(), false);
                const TagLib::Tag* tag = file.tag();
                benchmark::DoNotOptimize(tag->title() + tag->artist() + tag->album() +
                                         tag->genre());
            }
        });
    if (read != kTracks * static_cast<int>(state.iterations())) state.SkipWithError("tags lost");
    state.counters["speedup"] = 1 / state.counters["ratio"];
}
BENCHMARK(BM_TagsBesideTagLib)->Unit(benchmark::kMillisecond);

}  // namespace
