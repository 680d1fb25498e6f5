// Listens to the player as an audio engineer would, through the real executable headless and
// in its desktop window (SDL's disk output, and a PulseAudio server of its own), beside mpg123's
// decode and sox's rate conversion of the same files, and each format beside MP3 beside its own
// decoder's decode, and prints each figure with its goal.
//   gyrola_listen PLAYER WORK   (run on an X server: scripts/listen does)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runs.h"
#include "signal.h"
#include "support/album_check.h"
#include "tools/audio/album.h"
#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"

namespace gyrola::listen {
namespace {

namespace fs = std::filesystem;
using test::LargestStep;

constexpr int kFileRate = 44100;
constexpr double kLevel = 0.7079;  // -3 dBFS
// The tone's peak in 16-bit sample units, about 23196; ToneDb and ComponentDb get it as their
// reference level.
constexpr double kAmplitude = kLevel * 32767;
// The length of fade that the measurements assume at a pause, a resume or a volume change. It sets
// the allowed step in Main and dates the start of a pause in MeasureClicks.
constexpr double kRampMs = 5;
// The rates heard: the files' own, and that of most sound cards.
constexpr int kRates[] = {44100, 48000};
// Tones, one second each: the response, then the images of the treble.
constexpr double kResponseHz[] = {1000, 10000, 15000, 19000};
// At 48 kHz the mirror images of these tones still fall inside the audible output band, where
// ImageHz looks for them.
constexpr double kTrebleHz[] = {11000, 12000, 13000, 14000, 15000,
                                16000, 17000, 18000, 19000, 20000};

const std::vector<std::string> kLame = {"-b", "320", "--cbr"};

// The formats beside MP3: how a track is encoded, and the decoder it is held against.
struct Format {
    std::string name;
    std::string extension;
    int rate;
    bool lossless;
    std::string reference;
    std::vector<std::string> encode;  // "{in}" the WAV, "{out}" the file
    std::string package;
};
const std::vector<Format> kFormats = {
    {"FLAC", ".flac", 44100, true, "flac -d", {"flac", "-s", "-f", "-o", "{out}", "{in}"}, "flac"},
    {"Vorbis",
     ".ogg",
     44100,
     false,
     "oggdec",
     {"oggenc", "-Q", "-q", "6", "-o", "{out}", "{in}"},
     "vorbis-tools"},
    {"Opus",
     ".opus",
     48000,
     false,
     "opusdec --rate 48000",
     {"opusenc", "--quiet", "--bitrate", "160", "{in}", "{out}"},
     "opus-tools"},
    {"AAC",
     ".m4a",
     44100,
     false,
     "ffmpeg -i",
     {"ffmpeg", "-v", "error", "-y", "-i", "{in}", "-c:a", "aac", "-b:a", "192k", "{out}"},
     "ffmpeg"},
    {"ALAC",
     ".m4a",
     44100,
     true,
     "ffmpeg -i",
     {"ffmpeg", "-v", "error", "-y", "-i", "{in}", "-c:a", "alac", "{out}"},
     "ffmpeg"},
};

// The parts of `source` that `album` describes, each encoded alone in `format` as "01 Part",
// "02 Part", ... in `folder`.
std::vector<fs::path> CutFormatAlbum(const fixtures::Pcm& source, const fixtures::AlbumSpec& album,
                                     const Format& format, const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<fs::path> tracks;
    std::int64_t at = 0;
    for (std::size_t i = 0; i < album.parts.size(); ++i) {
        const std::int64_t frames = album.parts[i];
        fixtures::Pcm part{source.rate, source.channels, {}};
        part.samples.assign(source.samples.begin() + at * source.channels,
                            source.samples.begin() + (at + frames) * source.channels);
        at += frames;
        char name[32];
        std::snprintf(name, sizeof name, "%02zu Part", i + 1);
        tracks.push_back(folder / (name + format.extension));
        if (!fs::exists(tracks.back())) {
            fixtures::EncodeWith(part, tracks.back(), format.encode, format.package);
        }
    }
    return tracks;
}

void Row(const std::string& figure, const std::string& headless, const std::string& desktop,
         const std::string& server, const std::string& reference, const std::string& goal) {
    std::printf("%-56s %14s %14s %14s %14s   %s\n", figure.c_str(), headless.c_str(),
                desktop.c_str(), server.c_str(), reference.c_str(), goal.c_str());
}

std::string Fixed(double value, int decimals = 2) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A folder of one-second tracks at -3 dBFS, one per frequency.
std::vector<fs::path> ToneFolder(const fs::path& folder, const std::vector<double>& hz) {
    fs::create_directories(folder);
    std::vector<fs::path> tracks;
    for (std::size_t i = 0; i < hz.size(); ++i) {
        char name[64];
        // The leading number makes name order the order of `hz`. ToneSegment depends on that,
        // since it expects track k to start k seconds into the recording.
        std::snprintf(name, sizeof name, "%02zu %05d Hz.mp3", i + 1, static_cast<int>(hz[i]));
        tracks.push_back(folder / name);
        // Tracks left by an earlier run are reused, so a change to the level or the encoder
        // options needs an empty work folder to take effect.
        if (!fs::exists(tracks.back())) {
            fixtures::EncodeMp3(fixtures::Tone(kFileRate, 2, kFileRate, hz[i], kLevel),
                                tracks.back(), kLame);
        }
    }
    return tracks;
}

// The first frame louder than a whisper.
std::size_t FirstSound(const std::vector<std::int16_t>& x) {
    // Gives x.size() when no sample is louder than 1000.
    return static_cast<std::size_t>(
        std::find_if(x.begin(), x.end(), [](std::int16_t s) { return std::abs(s) > 1000; }) -
        x.begin());
}

// The middle 0.8 s of the one-second track `k` of a recording of the tone folder.
std::span<const std::int16_t> ToneSegment(const Recording& r, std::size_t first, std::size_t k) {
    // Skips a tenth of a second at each end, away from the joins. With first = 300, rate 48000 and
    // k = 2, the segment starts at 300 + 96000 + 4800 = 101100 and holds 38400 frames. A recording
    // too short for it gives an empty span, which MeasureTones passes over.
    const std::size_t from = first + k * static_cast<std::size_t>(r.rate) + r.rate / 10;
    const std::size_t n = static_cast<std::size_t>(r.rate) * 8 / 10;
    if (from + n > r.left.size()) return {};
    return std::span(r.left).subspan(from, n);
}

// The image of a tone at `hz` of the files' rate, as heard at `rate`: its mirror about the
// files' Nyquist frequency, folded into what `rate` holds. None when the rates are equal.
double ImageHz(double hz, int rate) {
    // For 19000 Hz heard at 48000 the mirror is 44100 - 19000 = 25100, above 24000, so it folds to
    // 22900. For 11000 Hz the mirror is 33100, which folds to 14900.
    double image = std::fmod(kFileRate - hz, rate);
    if (image > rate / 2.0) image = rate - image;
    return image;
}

struct ToneFigures {
    std::vector<double> response;  // dB, at kResponseHz
    // A floor for the maximum taken in MeasureTones; it stays at -200 when the output rate equals
    // the files' rate.
    double worstImage = -200;      // dB
    double thdNoise = 0;           // dB, at 1 kHz
};

// The figures of a recording of the tone folder, or of its tracks one by one (reference).
ToneFigures MeasureTones(const std::function<std::span<const std::int16_t>(std::size_t)>& segment,
                         int rate, const std::vector<double>& hz) {
    // `hz` must be in rising order like kResponseHz, because the response is appended in the order
    // of `hz` and Main reads it by index into kResponseHz.
    ToneFigures f;
    for (std::size_t k = 0; k < hz.size(); ++k) {
        const auto x = segment(k);
        if (x.empty()) continue;
        if (std::find(std::begin(kResponseHz), std::end(kResponseHz), hz[k]) !=
                std::end(kResponseHz) &&
            f.response.size() < std::size(kResponseHz)) {
            f.response.push_back(ToneDb(x, rate, hz[k], kAmplitude));
        }
        // The exact comparison holds because the frequencies are copied from the constants and
        // never computed.
        if (hz[k] == 1000) f.thdNoise = ThdNoiseDb(x, rate, hz[k]);
        if (hz[k] >= 11000 && rate != kFileRate) {
            f.worstImage =
                std::max(f.worstImage, ComponentDb(x, rate, ImageHz(hz[k], rate), kAmplitude));
        }
    }
    return f;
}

struct Joins {
    std::vector<long> silence;  // frames between each track and the next
    std::vector<int> steps;     // the largest step around each join
    long lengthError = 0;       // the album's length less the sum of its tracks'
    int worst = 0;              // the largest difference from the tracks where each was found
    bool found = true;
};

// Finds each track of `tracks` (decoded by `decode`) in `heard` one after the other.
Joins MeasureJoins(const std::vector<std::int16_t>& heard,
                   const std::vector<std::vector<std::int16_t>>& tracks) {
    Joins j;
    std::size_t expected = FirstSound(heard);
    expected -= std::min<std::size_t>(expected, 4);
    long sum = 0;
    std::size_t first = 0;
    std::size_t previousEnd = 0;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const auto& track = tracks[k];
        sum += static_cast<long>(track.size());
        std::size_t at = 0;
        bool found = false;
        // The nearest place first: a lossless decode of a tone fits every period of it.
        for (long step = 0; step <= 8000 && !found; ++step) {
            const long d = step % 2 ? (step + 1) / 2 : -step / 2;
            const long start = static_cast<long>(expected) + d;
            if (start < 0 || static_cast<std::size_t>(start) + track.size() > heard.size())
                continue;
            found = std::equal(track.begin(), track.end(), heard.begin() + start,
                               [](std::int16_t a, std::int16_t b) { return std::abs(a - b) <= 2; });
            if (found) at = static_cast<std::size_t>(start);
        }
        if (!found) {
            j.found = false;
            return j;
        }
        for (std::size_t i = 0; i < track.size(); ++i) {
            j.worst = std::max(j.worst, std::abs(heard[at + i] - track[i]));
        }
        if (k == 0) first = at;
        if (k > 0) {
            j.silence.push_back(static_cast<long>(at) - static_cast<long>(previousEnd));
            const std::size_t from = std::min(at, previousEnd) - 16;
            j.steps.push_back(LargestStep(
                std::span(heard).subspan(from, 32 + (at > previousEnd ? at - previousEnd : 0))));
        }
        previousEnd = at + track.size();
        expected = previousEnd;
    }
    j.lengthError = static_cast<long>(previousEnd - first) - sum;
    return j;
}

std::string JoinList(const std::vector<long>& values) {
    std::string text;
    for (long v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
    return text;
}

std::string StepList(const std::vector<int>& values) {
    std::string text;
    for (int v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
    return text;
}

struct Clicks {
    int pause = 0;
    int resume = 0;
    int volume = 0;
    double delayMs = 0;  // desktop: the longest from a key to its effect
};

// A low tone paused, resumed and turned down: the largest step around each, found by the
// silence of the pause.
Clicks MeasureClicks(const Recording& r) {
    Clicks c;
    const auto& x = r.left;
    const std::size_t sound = FirstSound(x);
    std::size_t pauseStart = 0;
    std::size_t pauseEnd = 0;
    // Walks the runs of exact zeros and takes the first one longer than 0.2 s (8820 frames at
    // 44100 Hz) as the pause. Where the tone crosses zero the runs are far shorter and are
    // skipped. After each run, i moves past the non-zero sample that ended it.
    for (std::size_t i = sound; i < x.size();) {
        std::size_t j = i;
        while (j < x.size() && x[j] == 0) ++j;
        if (j - i > static_cast<std::size_t>(r.rate) / 5) {
            pauseStart = i;
            pauseEnd = j;
            break;
        }
        i = j + 1;
    }
    // No pause was found, so all the figures stay at zero.
    if (pauseEnd == 0) return c;
    std::size_t last = x.size();
    while (last > 0 && std::abs(x[last - 1]) < 1000) --last;
    // 0.3 s, or 13230 frames at 44100 Hz: the pause is judged on the window just before the
    // silence, the resume on the window just after it.
    const std::size_t around = static_cast<std::size_t>(r.rate) * 3 / 10;
    c.pause = LargestStep(std::span(x).subspan(pauseStart - around, around));
    c.resume = LargestStep(std::span(x).subspan(pauseEnd, around));
    const std::size_t volumeFrom = pauseEnd + around;
    // Starts where the resume window ends and stops 0.1 s before the last loud sample, so that the
    // end of the recording isn't taken for a step of the volume.
    c.volume = LargestStep(std::span(x).subspan(volumeFrom, last - r.rate / 10 - volumeFrom));
    // Only Desktop notes key frames, so delayMs stays 0 for a headless recording. The first two
    // keys must be the pause and the resume.
    if (r.keyFrames.size() >= 2) {
        const double ramp = r.rate * kRampMs / 1000;
        // pauseStart is where the fade has reached silence, so the audible change began one ramp
        // earlier, 220.5 frames at 44100 Hz. A resume is heard from its first non-zero sample and
        // needs no such correction.
        const double pauseEffect = double(pauseStart) - ramp;
        c.delayMs = std::max((pauseEffect - double(r.keyFrames[0])) * 1000 / r.rate,
                             (double(pauseEnd) - double(r.keyFrames[1])) * 1000 / r.rate);
    }
    return c;
}

int Main(const fs::path& player, const fs::path& work) {
    fs::create_directories(work);
    const Player gyrola(player, work);

    // The tones: response, images, THD+N.
    std::vector<double> hz(std::begin(kResponseHz), std::end(kResponseHz));
    hz.insert(hz.end(), std::begin(kTrebleHz), std::end(kTrebleHz));
    std::sort(hz.begin(), hz.end());
    hz.erase(std::unique(hz.begin(), hz.end()), hz.end());
    const fs::path tones = work / "tones";
    const auto toneTracks = ToneFolder(tones / "Tones", hz);
    const int toneMs = static_cast<int>(hz.size()) * 1000 + 1500;

    Row("figure", "headless", "desktop", "server", "mpg123+sox", "goal");
    for (const int rate : kRates) {
        const std::string at = rate == kFileRate ? " (the files' rate)" : " (at 48 kHz)";
        const int asked = rate == kFileRate ? 0 : rate;
        const Recording h = gyrola.Headless(tones, asked, 100, {}, toneMs);
        const Recording d = gyrola.Desktop(tones, asked, 100, {}, toneMs);
        const Recording p = gyrola.Server(tones, rate, 100, {}, toneMs);
        const std::size_t hFirst = FirstSound(h.left) - 1;
        const std::size_t dFirst = FirstSound(d.left) - 1;
        const std::size_t pFirst = FirstSound(p.left) - 1;
        const auto ours =
            MeasureTones([&](std::size_t k) { return ToneSegment(h, hFirst, k); }, h.rate, hz);
        const auto desk =
            MeasureTones([&](std::size_t k) { return ToneSegment(d, dFirst, k); }, d.rate, hz);
        const auto served =
            MeasureTones([&](std::size_t k) { return ToneSegment(p, pFirst, k); }, p.rate, hz);
        std::vector<Recording> references;
        for (const auto& track : toneTracks) references.push_back(Reference(track, rate, work));
        const auto ref = MeasureTones(
            [&](std::size_t k) {
                const auto& left = references[k].left;
                return std::span(left).subspan(left.size() / 10, left.size() * 8 / 10);
            },
            rate, hz);
        Row("output rate" + at + ", Hz", std::to_string(h.rate), std::to_string(d.rate),
            std::to_string(p.rate), std::to_string(rate), "as asked");
        for (std::size_t i = 0; i < std::size(kResponseHz) && i < ours.response.size(); ++i) {
            Row("response at " + Fixed(kResponseHz[i] / 1000, 0) + " kHz" + at + ", dB",
                Fixed(ours.response[i]), Fixed(desk.response[i]), Fixed(served.response[i]),
                Fixed(ref.response[i]), "within 0.1 of mpg123+sox");
        }
        if (rate != kFileRate) {
            Row("worst image of 11-20 kHz tones" + at + ", dB", Fixed(ours.worstImage, 1),
                Fixed(desk.worstImage, 1), Fixed(served.worstImage, 1), Fixed(ref.worstImage, 1),
                "below -100");
        }
        Row("THD+N of 1 kHz at -3 dBFS" + at + ", dB", Fixed(ours.thdNoise, 1),
            Fixed(desk.thdNoise, 1), Fixed(served.thdNoise, 1), Fixed(ref.thdNoise, 1),
            "within 1 of mpg123+sox");
    }

    // Joins: albums cut from one sine, each track encoded alone.
    for (const bool odd : {false, true}) {
        const auto spec = odd ? fixtures::OddAlbum(kFileRate) : fixtures::ExactAlbum(kFileRate);
        std::int64_t frames = 0;
        for (auto part : spec.parts) frames += part;
        const fs::path storage = work / (odd ? "album-odd" : "album-exact");
        const auto tracks = fixtures::CutAlbum(fixtures::Tone(kFileRate, 2, frames, 441, kLevel),
                                               spec, storage / "Sine");
        std::vector<std::vector<std::int16_t>> decoded;
        std::vector<std::int16_t> joined;
        for (const auto& track : tracks) {
            decoded.push_back(Reference(track, kFileRate, work).left);
            joined.insert(joined.end(), decoded.back().begin(), decoded.back().end());
        }
        const int ms = static_cast<int>(frames * 1000 / kFileRate) + 1500;
        const Joins h = MeasureJoins(gyrola.Headless(storage, 0, 100, {}, ms).left, decoded);
        const Joins d = MeasureJoins(gyrola.Desktop(storage, 0, 100, {}, ms).left, decoded);
        const Joins p = MeasureJoins(gyrola.Server(storage, kFileRate, 100, {}, ms).left, decoded);
        std::vector<std::int16_t> padded(1000, 0);
        padded.insert(padded.end(), joined.begin(), joined.end());
        const Joins ref = MeasureJoins(padded, decoded);
        const std::string lengths = odd ? "odd" : "whole-frame";
        const auto shown = [](const Joins& j, auto list, auto value) {
            return j.found ? list(value(j)) : std::string("not found");
        };
        const auto silence = [](const Joins& j) { return j.silence; };
        const auto steps = [](const Joins& j) { return j.steps; };
        const auto error = [](const Joins& j) {
            return j.found ? std::to_string(j.lengthError) : std::string("not found");
        };
        Row("silence at the joins, " + lengths + " lengths, frames", shown(h, JoinList, silence),
            shown(d, JoinList, silence), shown(p, JoinList, silence), shown(ref, JoinList, silence),
            "0");
        Row("largest step at the joins, " + lengths + " lengths", shown(h, StepList, steps),
            shown(d, StepList, steps), shown(p, StepList, steps), shown(ref, StepList, steps),
            "as mpg123's");
        Row("album less its tracks' sum, " + lengths + " lengths, frames", error(h), error(d),
            error(p), error(ref), "0");
    }

    // Each format beside MP3: an album cut from one sine, each track encoded alone in the
    // format, heard against the format's own decoder's decode of each track, joined. Opus
    // decodes at 48 kHz, so its album is heard at that rate.
    for (const Format& format : kFormats) {
        const auto spec = fixtures::OddAlbum(format.rate);
        std::int64_t frames = 0;
        for (auto part : spec.parts) frames += part;
        const fs::path storage = work / ("album-" + format.name);
        const auto tracks = CutFormatAlbum(fixtures::Tone(format.rate, 2, frames, 441, kLevel),
                                           spec, format, storage / "Sine");
        std::vector<std::vector<std::int16_t>> decoded;
        for (const auto& track : tracks)
            decoded.push_back(Reference(track, format.rate, work).left);
        const int ms = static_cast<int>(frames * 1000 / format.rate) + 1500;
        const int asked = format.rate == kFileRate ? 0 : format.rate;
        const Joins h = MeasureJoins(gyrola.Headless(storage, asked, 100, {}, ms).left, decoded);
        const Joins d = MeasureJoins(gyrola.Desktop(storage, asked, 100, {}, ms).left, decoded);
        const Joins p =
            MeasureJoins(gyrola.Server(storage, format.rate, 100, {}, ms).left, decoded);
        const auto worst = [](const Joins& j) {
            return j.found ? std::to_string(j.worst) : std::string("not found");
        };
        const auto silence = [](const Joins& j) {
            return j.found ? JoinList(j.silence) : std::string("not found");
        };
        const auto error = [](const Joins& j) {
            return j.found ? std::to_string(j.lengthError) : std::string("not found");
        };
        Row(format.name + ": largest difference from " + format.reference + ", LSB", worst(h),
            worst(d), worst(p), "0", format.lossless ? "0 headless, dither elsewhere" : "dither");
        Row(format.name + ": silence at the joins, frames", silence(h), silence(d), silence(p), "0",
            "0");
        Row(format.name + ": album less its tracks' sum, frames", error(h), error(d), error(p), "0",
            "0");
    }

    // Clicks and promptness: a low tone paused, resumed and turned down by the keys.
    const fs::path low = work / "low";
    fs::create_directories(low / "Low");
    if (!fs::exists(low / "Low" / "low.mp3")) {
        fixtures::EncodeMp3(fixtures::Tone(kFileRate, 2, 7 * kFileRate, 100, kLevel),
                            low / "Low" / "low.mp3", kLame);
    }
    std::vector<KeyEvent> keys = {{1500, "RIGHT"}, {1000, "RIGHT"}, {700, "DOWN"}};
    for (int i = 0; i < 10; ++i) keys.push_back({250, "DOWN"});
    const Clicks h = MeasureClicks(gyrola.Headless(low, 0, 100, keys, 7000));
    const Clicks d = MeasureClicks(gyrola.Desktop(low, 0, 100, keys, 7000));
    const Clicks p = MeasureClicks(gyrola.Server(low, kFileRate, 100, keys, 7000));
    const double toneStep = kAmplitude * 2 * 3.14159265 * 100 / kFileRate;
    const double slope = kAmplitude / (kFileRate * kRampMs / 1000);
    const std::string limit = "at most " + Fixed(toneStep + slope + 2, 0);
    Row("largest step at a pause (100 Hz, -3 dBFS)", std::to_string(h.pause),
        std::to_string(d.pause), std::to_string(p.pause), "-", limit);
    Row("largest step at a resume", std::to_string(h.resume), std::to_string(d.resume),
        std::to_string(p.resume), "-", limit);
    Row("largest step at a volume change (100 to 90)", std::to_string(h.volume),
        std::to_string(d.volume), std::to_string(p.volume), "-", limit);
    Row("key to audible change, desktop, ms", "-", Fixed(d.delayMs, 1), Fixed(p.delayMs, 1), "-",
        "under 50");
    return 0;
}

}  // namespace
}  // namespace gyrola::listen

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gyrola_listen PLAYER WORK\n");
        return 2;
    }
    try {
        return gyrola::listen::Main(argv[1], argv[2]);
    } catch (const std::exception& e) {
        // Errors thrown while running the player or a tool end here with status 1; wrong usage
        // gives 2.
        std::fprintf(stderr, "gyrola_listen: %s\n", e.what());
        return 1;
    }
}
