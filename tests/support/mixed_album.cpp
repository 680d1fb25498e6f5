#include "support/mixed_album.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "support/fixture_once.h"
#include "tools/audio/encoder.h"
#include "tools/audio/fixtures.h"

namespace gyrola::test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSeconds = kMixedTrackSeconds;
constexpr double kAmplitude = 0.5;
constexpr int kWindowMs = 50;  // the tone is told in windows this long
// Named by the tracks' length: a build folder's fixtures of another length are not taken.
std::string FixtureFolder() {
    std::string folder = "mixed_";  // appended, not `"..." + string` (g++ 12's -Wrestrict)
    folder += std::to_string(std::lround(kSeconds * 1000));
    folder += "ms";
    return folder;
}

struct Part {
    const char* name;
    int rate;
};
constexpr Part kParts[] = {
    {"01 Tone.mp3", 44100}, {"02 Tone.flac", 48000}, {"03 Tone.opus", 48000}};

// The album's tone `t` seconds from its start, at full scale 32767.
double ToneAt(double t) {
    double phase = 0;
    std::size_t k = 0;
    for (; k + 1 < std::size(kMixedTones) && t >= kSeconds; ++k, t -= kSeconds) {
        phase += 2 * kPi * kMixedTones[k] * kSeconds;
    }
    return kAmplitude * 32767 * std::sin(phase + 2 * kPi * kMixedTones[k] * t);
}

// Track `k`: its tone from the phase the tracks before it end at, sampled at its own rate.
fixtures::Pcm TonePart(std::size_t k) {
    const int rate = kParts[k].rate;
    const auto frames = static_cast<std::int64_t>(kSeconds * rate);
    fixtures::Pcm pcm{rate, 2, {}};
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(k) * kSeconds + static_cast<double>(i) / rate;
        const auto v = static_cast<std::int16_t>(std::lround(ToneAt(t)));
        pcm.samples.push_back(v);
        pcm.samples.push_back(v);
    }
    return pcm;
}

}  // namespace

std::vector<std::filesystem::path> MixedAlbum() {
    std::vector<std::filesystem::path> tracks;
    for (std::size_t k = 0; k < std::size(kParts); ++k) {
        tracks.push_back(
            FixtureOnce(FixtureFolder(), kParts[k].name, [&](const std::filesystem::path& f) {
                const fixtures::Pcm pcm = TonePart(k);
                if (k == 0) {
                    fixtures::EncodeMp3(pcm, f, {"-b", "192", "--cbr"});
                } else if (k == 1) {
                    fixtures::EncodeWith(pcm, f, {"flac", "-s", "-f", "-o", "{out}", "{in}"},
                                         "flac");
                } else {
                    fixtures::EncodeWith(
                        pcm, f, {"opusenc", "--quiet", "--bitrate", "160", "{in}", "{out}"},
                        "opus-tools");
                }
            }));
    }
    return tracks;
}

MixedHeard HearMixedAlbum(std::span<const std::int16_t> heard, int rate) {
    MixedHeard h;
    const auto loud = [](std::int16_t s) { return std::abs(int{s}) > 100; };
    const auto first = std::find_if(heard.begin(), heard.end(), loud);
    if (first == heard.end()) return h;
    const auto last = std::find_if(heard.rbegin(), heard.rend(), loud).base();
    const std::span<const std::int16_t> album(first, last);
    h.frames = album.size();
    std::size_t gap = 0;
    for (std::size_t i = 0; i < album.size(); ++i) {
        gap = album[i] == 0 ? gap + 1 : 0;
        h.longestGap = std::max(h.longestGap, gap);
    }
    // The album's first frame: the tone's first sample is 0, so its first loud one lies a few
    // frames on; the offset that fits the first track's tone best tells.
    const auto start = static_cast<long>(first - heard.begin());
    const auto errorAt = [&](long at, long frame) {
        return std::abs(double(heard[static_cast<std::size_t>(at + frame)]) -
                        ToneAt(double(frame) / rate));
    };
    long best = 0;
    double bestError = 1e9;
    for (long offset = -4; offset <= 0; ++offset) {
        if (start + offset < 0) continue;
        double error = 0;
        for (long f = rate / 10; f < rate / 5; ++f)
            error = std::max(error, errorAt(start + offset, f));
        if (error < bestError) best = offset, bestError = error;
    }
    const long from = static_cast<long>(kSeconds * rate);
    const long to = std::min(static_cast<long>(2 * kSeconds * rate),
                             static_cast<long>(heard.size()) - (start + best));
    for (long f = from; f < to; ++f) {
        h.flacError =
            std::max(h.flacError, static_cast<int>(std::lround(errorAt(start + best, f))));
    }
    // The tone of each window by its zero crossings: a window that holds a join is neither.
    const std::size_t window = static_cast<std::size_t>(rate) * kWindowMs / 1000;
    for (std::size_t at = 0; at + window <= album.size(); at += window) {
        int crossings = 0;
        for (std::size_t i = at + 1; i < at + window; ++i) {
            crossings += (album[i - 1] < 0) != (album[i] < 0);
        }
        const int hz = crossings * (1000 / kWindowMs) / 2;
        for (const int tone : kMixedTones) {
            if (std::abs(hz - tone) * 20 <= tone && (h.tones.empty() || h.tones.back() != tone)) {
                h.tones.push_back(tone);
            }
        }
    }
    return h;
}

}  // namespace gyrola::test
