/*
 * Turns album tracks and recordings into left-channel sample sequences and compares them. A
 * generated sine is cut into tracks, and mpg123, run as a child process, decodes them to a joined
 * reference. A recording is then compared with such a reference in one of two ways: as one whole
 * block at a fitted gain, or as separate stretches that must be equal sample for sample. The
 * functions share no state; each returns its result by value.
 */
#include "support/album_check.h"

#include "tools/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace gyrola::test {

namespace {

// Offsets tried on either side of where the first sounds line up.
constexpr long kSearch = 8;

// The first sample louder than a tenth of the loudest.
std::size_t FirstSound(std::span<const std::int16_t> samples) {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    // Comparing ten times the sample with the peak keeps this in integers: with a peak of 16384,
    // the first sample of magnitude 1639 or more is taken. For silent or empty input nothing
    // exceeds 0, so the result is the size.
    const auto it = std::find_if(samples.begin(), samples.end(),
                                 [&](std::int16_t s) { return std::abs(int{s}) * 10 > peak; });
    return static_cast<std::size_t>(it - samples.begin());
}

}  // namespace

std::vector<std::filesystem::path> SineAlbum(const fixtures::AlbumSpec& album,
                                             const std::string& name, int rate) {
    std::int64_t frames = 0;
    for (std::int64_t part : album.parts) frames += part;
    const auto source = fixtures::Tone(rate, 2, frames, kAlbumToneHz, 0.5);
    return fixtures::CutAlbum(source, album,
                              std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures" / name);
}

Decoded Mpg123Decode(const std::filesystem::path& file) {
    Decoded decoded;
    // A WAV on standard output: its header names the rate, its data follows at byte 44.
    const std::string command = "mpg123 -q --stereo -w - '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // A failed start or a short header leaves rate 0 and no samples, which is how a caller can
    // tell.
    if (!pipe) return decoded;
    unsigned char header[44];
    if (std::fread(header, 1, sizeof header, pipe) == sizeof header) {
        // The rate is stored low byte first: 68, 172, 0, 0 gives 68 + 172 * 256 = 44100.
        decoded.rate = header[24] | (header[25] << 8) | (header[26] << 16) | (header[27] << 24);
        std::int16_t frame[2];
        while (std::fread(frame, sizeof frame[0], 2, pipe) == 2) decoded.left.push_back(frame[0]);
    }
    pclose(pipe);
    return decoded;
}

std::vector<std::int16_t> DecodeJoined(const std::vector<std::filesystem::path>& tracks) {
    std::vector<std::int16_t> left;
    for (const auto& track : tracks) {
        const auto decoded = Mpg123Decode(track).left;
        left.insert(left.end(), decoded.begin(), decoded.end());
    }
    return left;
}

std::vector<std::int16_t> Left(std::span<const std::int16_t> stereo) {
    std::vector<std::int16_t> left;
    left.reserve(stereo.size() / 2);
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
}

std::vector<Match> FindMatches(std::span<const std::int16_t> heard,
                               std::span<const std::int16_t> decoded, std::size_t least) {
    // A stretch is found by its first samples, and followed for as long as it agrees.
    constexpr std::size_t kKey = 32;
    std::vector<Match> matches;
    for (std::size_t at = 0; at + kKey <= heard.size();) {
        const auto key = heard.subspan(at, kKey);
        // An all-zero key would match any silence in the decode and say nothing about position.
        if (std::all_of(key.begin(), key.end(), [](std::int16_t s) { return s == 0; })) {
            at += kKey;
            continue;
        }
        // The search returns the earliest occurrence, so a repeated passage is reported at its
        // first place.
        const auto found = std::search(decoded.begin(), decoded.end(),
                                       std::boyer_moore_horspool_searcher(key.begin(), key.end()));
        if (found == decoded.end()) {
            ++at;
            continue;
        }
        Match match{at, static_cast<std::size_t>(found - decoded.begin()), 0};
        while (match.heard + match.frames < heard.size() &&
               match.decoded + match.frames < decoded.size() &&
               heard[match.heard + match.frames] == decoded[match.decoded + match.frames]) {
            ++match.frames;
        }
        if (match.frames >= least) matches.push_back(match);
        // The key itself matched, so this advances by at least 32 frames, even past a stretch too
        // short to report.
        at += match.frames;
    }
    return matches;
}

int LargestStep(std::span<const std::int16_t> x) {
    int largest = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        largest = std::max(largest, std::abs(x[i] - x[i - 1]));
    }
    return largest;
}

AlbumHeard FindAlbum(std::span<const std::int16_t> heard, std::span<const std::int16_t> album) {
    AlbumHeard best;
    if (album.empty() || heard.size() < album.size()) return best;
    // Signed, because the album's lead-in may be longer than the recording's; negative offsets are
    // skipped below.
    const long guess = static_cast<long>(FirstSound(heard)) - static_cast<long>(FirstSound(album));
    for (long at = guess - kSearch; at <= guess + kSearch; ++at) {
        if (at < 0 || static_cast<std::size_t>(at) + album.size() > heard.size()) continue;
        const auto here = heard.subspan(static_cast<std::size_t>(at), album.size());
        double cross = 0;
        double power = 0;
        for (std::size_t i = 0; i < album.size(); ++i) {
            cross += double(here[i]) * album[i];
            power += double(album[i]) * album[i];
        }
        // The least-squares gain: a recording at half level gives 0.5 and leaves a residue near 0.
        const double gain = power > 0 ? cross / power : 0;
        double worst = 0;
        for (std::size_t i = 0; i < album.size(); ++i) {
            worst = std::max(worst, std::abs(here[i] - gain * album[i]));
        }
        // The smallest worst difference wins, and the earlier offset on a tie. Any offset that
        // fits sets `found`, so callers must judge `worst` themselves.
        if (best.found && worst >= best.worst) continue;
        best = {true, static_cast<std::size_t>(at), gain, worst, 0};
    }
    if (!best.found) return best;
    const auto louder = [&](std::span<const std::int16_t> part) {
        for (std::int16_t s : part) best.outside = std::max(best.outside, std::abs(int{s}));
    };
    // Measured after the loop, since each better offset resets `outside` to 0.
    louder(heard.first(best.at));
    louder(heard.subspan(best.at + album.size()));
    return best;
}

}  // namespace gyrola::test
