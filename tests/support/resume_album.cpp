/*
 * Makes the sweep MP3s, then recognises them in a recording. `HeardTracks` compares the recording
 * sample for sample with mpg123's decode of the same files, so it needs the full volume that
 * `SeedFullVolume` writes. The bands set in `Track` are used again as plain numbers in
 * `HeardTracks`; the two must change together. The remaining functions read the player's resume
 * record and build its input script.
 */
#include "support/resume_album.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>

#include <cmath>
#include "e2e/face_input.h"
#include "support/album_check.h"
#include "support/fixture_once.h"
#include "support/read_file.h"
#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"

namespace gyrola::test {

namespace fs = std::filesystem;

namespace {

std::string TrackName(int n) {
    std::string name = "0";  // appended, not `"0" + string`, which g++ 12 misjudges (-Wrestrict)
    name += std::to_string(n + 1);
    name += ".mp3";
    return name;
}

// Track n sweeps from 200 + 300n to 450 + 300n Hz: track 2 covers 800 to 1050 Hz and track 3
// starts at 1100, so 50 Hz separates neighbours.
fs::path Track(int n) {
    return FixtureOnce("resume", TrackName(n), [n](const fs::path& file) {
        const double low = 200.0 + 300.0 * n;
        fixtures::EncodeMp3(
            fixtures::Sweep(kResumeRate, 2, std::int64_t{kResumeTrackSeconds} * kResumeRate, low,
                            low + 250.0, 0.5),
            file, {"-b", "128", "--cbr"});
    });
}

}  // namespace

void PlaceResumeAlbum(const fs::path& folder) {
    fs::create_directories(folder);
    for (int n = 0; n < kResumeTracks; ++n) {
        fs::copy_file(Track(n), folder / TrackName(n), fs::copy_options::overwrite_existing);
    }
}

const std::vector<std::int16_t>& ResumeTrackDecode(int n) {
    // The lock covers the decoding too, so two threads never decode a track at once. The returned
    // reference outlives the lock: a std::map does not move its elements, and a decode that holds
    // samples is not written again.
    static std::mutex lock;
    static std::map<int, std::vector<std::int16_t>> decodes;
    const std::lock_guard hold(lock);
    auto& decode = decodes[n];
    if (decode.empty()) decode = Mpg123Decode(Track(n)).left;
    return decode;
}

std::vector<Heard> HeardTracks(const std::vector<std::int16_t>& left) {
    // The pitch over half a second names the track (its band) and about where in it the sweep
    // was; the first samples there are then looked for in that stretch of the track's decode,
    // and followed for as long as they agree.
    constexpr std::size_t kPitchFrames = kResumeRate / 2;
    constexpr std::size_t kKey = 32;
    constexpr double kNear = 10.0 * kResumeRate;  // frames either side of the pitch's guess
    constexpr int kGiveUp = 2000;                 // misses in a row before moving on a window
    std::vector<Heard> heard;
    int misses = 0;
    for (std::size_t at = 0; at + kPitchFrames <= left.size();) {
        int crossings = 0;
        bool loud = false;
        for (std::size_t i = at + 1; i < at + kPitchFrames; ++i) {
            crossings += (left[i - 1] < 0) != (left[i] < 0);
            loud = loud || left[i] > 1000 || left[i] < -1000;
        }
        // Two sign changes make one cycle: 800 crossings in the half second are 400 cycles, so 800
        // Hz.
        const double hz = crossings / 2.0 * kResumeRate / kPitchFrames;
        // Each band is widened by 25 Hz at both ends: from 775 up to 1075 Hz is track 2. `floor`
        // makes a pitch under 175 Hz negative, where a plain cast could turn it into track 0.
        const int track = static_cast<int>(std::floor((hz - 200.0 + 25.0) / 300.0));
        if (!loud || track < 0 || track >= kResumeTracks || misses > kGiveUp) {
            at += kPitchFrames / 4;
            misses = 0;
            continue;
        }
        const auto& decode = ResumeTrackDecode(track);
        // Takes the pitch to rise evenly: 925 Hz in track 2 is halfway through its band, so 45 s
        // in, and the search covers 35 to 55 s.
        const double guess =
            (hz - 200.0 - 300.0 * track) / 250.0 * kResumeTrackSeconds * kResumeRate;
        const auto from = static_cast<std::size_t>(
            std::clamp(guess - kNear, 0.0, static_cast<double>(decode.size())));
        const auto to = static_cast<std::size_t>(
            std::clamp(guess + kNear, 0.0, static_cast<double>(decode.size())));
        const auto key = left.begin() + static_cast<std::ptrdiff_t>(at);
        const auto found =
            std::search(decode.begin() + static_cast<std::ptrdiff_t>(from),
                        decode.begin() + static_cast<std::ptrdiff_t>(to), key, key + kKey);
        if (found == decode.begin() + static_cast<std::ptrdiff_t>(to)) {
            ++at;
            ++misses;
            continue;
        }
        misses = 0;
        Heard h{track, static_cast<std::size_t>(found - decode.begin()), 0, at};
        while (h.at + h.frames < left.size() && h.from + h.frames < decode.size() &&
               left[h.at + h.frames] == decode[h.from + h.frames]) {
            ++h.frames;
        }
        if (h.frames >= kResumeRate / 10) heard.push_back(h);
        // The search matched `kKey` samples, so this moves at least 32 frames on, also past a
        // stretch too short to keep.
        at += h.frames;
    }
    return heard;
}

std::vector<std::int16_t> WavLeft(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    constexpr std::size_t kHeader = 44;
    std::vector<std::int16_t> left;
    // The sizes stored in the header are not read: the bytes present set the end, and a last frame
    // of fewer than four bytes is dropped.
    for (std::size_t i = kHeader; i + 4 <= bytes.size(); i += 4) {  // 16-bit stereo frames
        left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                 (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    }
    return left;
}

void SeedFullVolume(const fs::path& configHome) {
    fs::create_directories(configHome / "gyrola");
    std::ofstream(configHome / "gyrola" / "registry.reg")
        << "GYROLA REGISTRY 1\n\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n"
           "\"Volume\"=dword:00000064\n";
}

std::optional<std::string> ResumeField(const fs::path& configHome, const std::string& name) {
    std::ifstream in(configHome / "gyrola" / "resume");
    if (!in) return std::nullopt;
    for (std::string line; std::getline(in, line);) {
        // The `=` is part of the match, so a longer field name that merely begins with `name` is
        // passed over.
        if (line.starts_with(name + "=")) return line.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::string ThirdTrackAt123() {
    const std::string forward = Tap(RectMiddle(FORWARD_BUTTON.area));
    std::string script = "wait 300\n" + Turn(1) + CENTRE + Turn(2) + CENTRE + MENU + Turn(-1) +
                         CENTRE + CENTRE + Turn(2) + CENTRE + forward + forward;
    script += "wait 3500\nkey RIGHT\nkey RETURN\n";
    // From 0:03, ten steps of 8 s reach 83 s, which is `kResumeSeekMs`; the two must agree.
    for (int i = 0; i < 10; ++i) script += "key DOWN\n";
    return script + "key RETURN\n";
}

}  // namespace gyrola::test
