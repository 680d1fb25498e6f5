#include "support/mixed_album.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/fixture_once.h"
#include "tools/audio/encoder.h"
#include "tools/audio/fixtures.h"

namespace gyrola::test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSeconds = 2.0;
constexpr double kAmplitude = 0.5;
constexpr int kWindowMs = 50;  // the tone is told in windows this long

struct Part {
    const char* name;
    int rate;
};
constexpr Part kParts[] = {
    {"01 Tone.mp3", 44100}, {"02 Tone.flac", 48000}, {"03 Tone.opus", 48000}};

// Track `k`: its tone from the phase the tracks before it end at, sampled at its own rate.
fixtures::Pcm TonePart(std::size_t k) {
    double phase = 0;
    for (std::size_t i = 0; i < k; ++i) phase += 2 * kPi * kMixedTones[i] * kSeconds;
    const int rate = kParts[k].rate;
    const auto frames = static_cast<std::int64_t>(kSeconds * rate);
    fixtures::Pcm pcm{rate, 2, {}};
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto v = static_cast<std::int16_t>(
            std::lround(kAmplitude * 32767 * std::sin(phase + 2 * kPi * kMixedTones[k] * t)));
        pcm.samples.push_back(v);
        pcm.samples.push_back(v);
    }
    return pcm;
}

}  // namespace

std::vector<std::filesystem::path> MixedAlbum() {
    std::vector<std::filesystem::path> tracks;
    for (std::size_t k = 0; k < std::size(kParts); ++k) {
        tracks.push_back(FixtureOnce("mixed", kParts[k].name, [&](const std::filesystem::path& f) {
            const fixtures::Pcm pcm = TonePart(k);
            if (k == 0) {
                fixtures::EncodeMp3(pcm, f, {"-b", "192", "--cbr"});
            } else if (k == 1) {
                fixtures::EncodeWith(pcm, f, {"flac", "-s", "-f", "-o", "{out}", "{in}"}, "flac");
            } else {
                fixtures::EncodeWith(pcm, f,
                                     {"opusenc", "--quiet", "--bitrate", "160", "{in}", "{out}"},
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
        if (i > 0) h.largestStep = std::max(h.largestStep, std::abs(album[i] - album[i - 1]));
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
