// Playing through the real executable with tone files whose pitch names each track: a file that
// cannot play is passed over, Enter keeps a seek made with the keys, and a tap on the dark LCD
// only wakes the display.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "face_input.h"
#include "support/png_reader.h"
#include "support/wav_reader.h"
#include "tools/audio/fixtures.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

constexpr int kToneA = 440;       // Hz: the first track
constexpr int kToneB = 880;       // Hz: the track after it
constexpr int kWindowMs = 100;    // the pitch is told in windows this long
constexpr int kFileRate = 22050;  // the tone files' rate

// A tone of `hz` for `ms` as an MP3 named `name` in `dir`.
void Tone(const fs::path& dir, const std::string& name, int hz, int ms) {
    fixtures::MakeMp3(dir / name, {.rate = kFileRate,
                                   .channels = 1,
                                   .frames = std::int64_t{kFileRate} * ms / 1000,
                                   .lameArgs = {"-b", "64", "--cbr"},
                                   .toneHz = static_cast<double>(hz)});
}

// The pitch heard in each window of the left channel, in Hz (0 for silence), told by its zero
// crossings.
std::vector<int> Pitches(const Wav& wav) {
    const auto channels = static_cast<std::size_t>(std::max(wav.channels, 1));
    const std::size_t frames = wav.samples.size() / channels;
    const std::size_t window = static_cast<std::size_t>(wav.rate) * kWindowMs / 1000;
    std::vector<int> pitches;
    for (std::size_t at = 0; at + window <= frames; at += window) {
        int crossings = 0;
        int loudest = 0;
        for (std::size_t i = at + 1; i < at + window; ++i) {
            const int now = wav.samples[channels * i];
            const int before = wav.samples[channels * (i - 1)];
            loudest = std::max(loudest, std::abs(now));
            crossings += (before < 0) != (now < 0);
        }
        pitches.push_back(loudest < 100 ? 0 : crossings * (1000 / kWindowMs) / 2);
    }
    return pitches;
}

// The pitches in runs: each pitch (within 10 percent of `hz`) with how many windows it lasts.
struct Stretch {
    int hz;
    int windows;
};
std::vector<Stretch> Runs(const std::vector<int>& pitches) {
    auto tone = [](int hz) {
        for (int t : {kToneA, kToneB}) {
            if (std::abs(hz - t) * 10 <= t) return t;
        }
        return hz == 0 ? 0 : -1;
    };
    std::vector<Stretch> runs;
    for (int hz : pitches) {
        const int t = tone(hz);
        if (runs.empty() || runs.back().hz != t) {
            runs.push_back({t, 1});
        } else {
            ++runs.back().windows;
        }
    }
    // A window that holds the step from one tone to the next counts as neither: it is dropped.
    std::erase_if(runs, [](const Stretch& r) { return r.hz == -1 && r.windows == 1; });
    return runs;
}

// The windows a tone was heard in, all runs of it together.
int Heard(const std::vector<Stretch>& runs, int hz) {
    int windows = 0;
    for (const Stretch& r : runs) windows += r.hz == hz ? r.windows : 0;
    return windows;
}

class PlayingE2eTest : public E2eTest {
  protected:
    fs::path Album() const { return dir.path() / "music" / "Album"; }
    fs::path Shot(const std::string& name) const { return dir.path() / (name + ".png"); }
    std::string Screenshot(const std::string& name) const {
        return "screenshot " + Shot(name).string() + "\n";
    }
    // The status bar and the list's first row: the main menu with "Explore" selected at the
    // start shows them as the queue's end must show them again.
    static std::vector<std::uint32_t> MenuTop(const device::Image& shot) {
        std::vector<std::uint32_t> area;
        for (int y = STATUS_PANEL.top; y < LIST_PANEL.top + LIST_ITEM_HEIGHT; ++y) {
            for (int x = STATUS_PANEL.left; x < STATUS_PANEL.right; ++x)
                area.push_back(shot.pixels[y * shot.width + x]);
        }
        return area;
    }
};

// Explore, the one folder, its first file.
const std::string kPlayFirst = "wait 300\n" + CENTRE + CENTRE + CENTRE;

TEST_F(PlayingE2eTest, AFileThatCannotPlayIsPassedOverAndTheQueueEndsWithTheMainMenu) {
    fs::create_directories(Album());
    Tone(Album(), "01.mp3", kToneA, 2000);
    Tone(Album(), "03.mp3", kToneB, 2000);
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"0 bytes", [](const fs::path& p) { std::ofstream{p}; }},
        {"text", [](const fs::path& p) { std::ofstream(p) << "words, not sound\n"; }},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Album() / "02.mp3");
        c.make(Album() / "02.mp3");
        const auto wav = dir.path() / "heard.wav";
        const Outcome o =
            Run({"--audio-out", wav.string(), "--script",
                 Script(Screenshot("start") + kPlayFirst + "wait 6000\n" + Screenshot("end"))});
        ASSERT_EQ(o.status, 0) << o.err;
        const auto heard = ReadWav(wav);
        ASSERT_TRUE(heard);
        const auto runs = Runs(Pitches(*heard));
        // 01, then 03 straight after it, each whole, and silence to the end of the run.
        const auto a =
            std::find_if(runs.begin(), runs.end(), [](const Stretch& r) { return r.hz == kToneA; });
        ASSERT_NE(a, runs.end()) << "01 was not heard";
        ASSERT_GE(runs.end() - a, 3);
        EXPECT_NEAR(a[0].windows, 20, 1);
        EXPECT_EQ(a[1].hz, kToneB);
        EXPECT_NEAR(a[1].windows, 20, 1);
        EXPECT_EQ(a[2].hz, 0);
        EXPECT_EQ(Heard(runs, -1), 0) << "nothing but the two tones";

        const auto start = ReadPng(Shot("start"));
        const auto end = ReadPng(Shot("end"));
        ASSERT_TRUE(start && end);
        EXPECT_TRUE(MenuTop(*start) == MenuTop(*end)) << "the main menu, on Explore";
    }
}

TEST_F(PlayingE2eTest, EnterInTheSeekViewKeepsASeekMadeWithTheKeys) {
    fs::create_directories(Album());
    Tone(Album(), "01.mp3", kToneA, 30000);
    Tone(Album(), "02.mp3", kToneB, 3000);
    // A second into 01: the seek view, three steps of 8 s on (to 0:25), and Enter at once.
    const auto wav = dir.path() / "heard.wav";
    const Outcome o = Run({"--audio-out", wav.string(), "--script",
                           Script(kPlayFirst + "wait 1000\n" + "key RETURN\nkey DOWN\nkey DOWN\n" +
                                  "key DOWN\nkey RETURN\nwait 9000\n")});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto heard = ReadWav(wav);
    ASSERT_TRUE(heard);
    const auto runs = Runs(Pitches(*heard));
    // 01 for the second before the seek and its last five seconds after it, then 02.
    EXPECT_NEAR(Heard(runs, kToneA), 60, 2);
    EXPECT_NEAR(Heard(runs, kToneB), 30, 1);
}

TEST_F(PlayingE2eTest, ATapOnTheDarkScreenOnlyWakesIt) {
    // Down to "Display Off" (Explore, Settings, Hide, Display Off) and choose it; then a tap
    // where the list is.
    const Outcome o = Run(
        {"--script", Script("wait 300\n" + Turn(3) + Screenshot("menu") + CENTRE +
                            Screenshot("dark") + "tap 120 60\nwait 200\n" + Screenshot("woken"))});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto menu = ReadPng(Shot("menu"));
    const auto dark = ReadPng(Shot("dark"));
    const auto woken = ReadPng(Shot("woken"));
    ASSERT_TRUE(menu && dark && woken);
    EXPECT_EQ(std::count(dark->pixels.begin(), dark->pixels.end(), 0u),
              static_cast<long>(dark->pixels.size()))
        << "the display is off";
    EXPECT_TRUE(woken->pixels == menu->pixels) << "the menu as it was, on Display Off";
}

}  // namespace
}  // namespace gyrola::test
