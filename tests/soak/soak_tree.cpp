/*
 * Builds storage trees by encoding a handful of short tones through FixtureOnce and copying them
 * under many names, so that a large tree costs file copies instead of encodes. MakeSoakTree and
 * MakeDayFolder each get their source tracks first and then lay them out below the given root.
 * Neither empties the root, so files left there under other names stay.
 */
#include "soak_tree.h"

#include <fstream>
#include <string>
#include <vector>

#include "support/fixture_once.h"
#include "tools/audio/fixtures.h"

namespace gyrola::soak {
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 8000;  // mono at 8 kbit/s: encodes and decodes fast

// A tone of `seconds` (with `tags`), made once per build folder under `name`.
fs::path Track(const std::string& name, double seconds, const fixtures::TagText& tags = {}) {
    // The name alone decides whether the file is made: after a change of length, tags or encoder
    // arguments, a build folder that has the file keeps serving the old one.
    return test::FixtureOnce("soak", name + ".mp3", [&](const fs::path& temp) {
        fixtures::MakeMp3(temp, {.rate = kRate,
                                 .channels = 1,
                                 .frames = static_cast<std::int64_t>(seconds * kRate),
                                 .lameArgs = {"-b", "8", "--cbr"},
                                 .tags = tags});
    });
}

// Overwriting lets a tree be made again over an earlier one; without it copy_file fails on a file
// that exists.
void Copy(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// "a0.mp3" and so on, appended: g++ 12 misjudges `"a" + std::string` in Release (-Wrestrict).
std::string TrackName(const char* prefix, int number) {
    std::string name = prefix;
    name += std::to_string(number);
    name += ".mp3";
    return name;
}

}  // namespace

void MakeSoakTree(const fs::path& root) {
    const fs::path shortTrack = Track("short_2s", 2.2);
    const fs::path mediumTrack = Track("medium_5s", 5.0);
    const fs::path tagged = Track("tagged_3s", 3.0,
                                  {.title = std::string(300, 'T'),
                                   .artist = "Soak Artist",
                                   .album = "Soak Album",
                                   .genre = "Test"});

    // Even numbers get the medium track, odd ones the short: a0 and a2 last 5 s, a1 and a3 2.2 s.
    for (int i = 0; i < 4; ++i) {
        Copy(i % 2 ? shortTrack : mediumTrack, root / "Music" / "Alpha" / TrackName("a", i));
    }
    for (int i = 0; i < 3; ++i) Copy(tagged, root / "Music" / "Beta" / TrackName("b", i));
    Copy(shortTrack, root / "Top one.mp3");
    Copy(mediumTrack, root / "Top two.MP3");
    fs::create_directories(root / "Music" / "Folder.mp3");  // a folder named like a track

    fs::path deep = root / "Deep";
    for (int level = 1; level <= 12; ++level) deep /= "Level " + std::to_string(level);
    Copy(shortTrack, deep / "bottom.mp3");

    // Each name fits the host; together they pass the player's 260-character paths.
    const fs::path longDir = root / std::string(120, 'L') / std::string(120, 'M');
    // Below the root this is 120 + 1 + 120 + 1 + 104 = 346 characters.
    Copy(shortTrack, longDir / (std::string(100, 'N') + ".mp3"));
    Copy(shortTrack, root / "Long names" / (std::string(240, 'x') + ".mp3"));

    const fs::path bad = root / "Bad";
    Write(bad / "empty.mp3", "");
    Write(bad / "text.mp3", "This is a text file, not audio.\n");
    // The length of 16 is needed because the literal holds zero bytes: without it the string would
    // end after five characters.
    Write(bad / "wave.mp3",
          std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + std::string(40, '\0'));
    Copy(shortTrack, bad / "good.mp3");
    // The first 300 bytes of a real track, so the file starts properly and then breaks off.
    std::ifstream in(mediumTrack, std::ios::binary);
    std::string head(300, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    Write(bad / "cut.mp3", head);
}

void MakeDayFolder(const fs::path& root, int count) {
    const std::vector<fs::path> tracks = {Track("day_1s", 1.3), Track("day_2s", 2.1),
                                          Track("day_3s", 2.9)};
    // The tracks take turns, so number 3 has the 1.3 s tone of number 0 again. Four digits keep
    // the order of names that of numbers up to 9999.
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "track %04d.mp3", i);
        Copy(tracks[static_cast<std::size_t>(i) % tracks.size()], root / "Day" / name);
    }
}

}  // namespace gyrola::soak
