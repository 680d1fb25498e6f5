#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "face_input.h"
#include "support/album_check.h"
#include "support/player_sound.h"
#include "support/png_reader.h"
#include "support/reference_picture.h"
#include "support/test_device.h"
#include "support/wav_reader.h"
#include "win/windows.h"

namespace gyrola::test {
namespace {

TEST_F(E2eTest, AHeadlessRunWritesTheScreenAsAPng) {
    const auto shot = dir.path() / "end.png";
    const auto mid = dir.path() / "mid.png";
    const Outcome o =
        Run({"--headless", "--script",
             Script("wait 1500\nscreenshot " + mid.string() + "\nkey DOWN\nwait 500\n"),
             "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    for (const auto& file : {mid, shot}) {
        const auto png = ReadPng(file);
        ASSERT_TRUE(png) << file;
        EXPECT_EQ(png->width, FACE_WIDTH);
        EXPECT_EQ(png->height, FACE_HEIGHT);
        EXPECT_NE(std::count(png->pixels.begin(), png->pixels.end(), 0u),
                  static_cast<long>(png->pixels.size()))
            << "the face is drawn";
    }
}

TEST_F(E2eTest, TheScreenshotTakesTheScreensSize) {
    const auto shot = dir.path() / "big.png";
    const Outcome o = Run(
        {"--screen", "480x640", "--script", Script("wait 100\n"), "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto png = ReadPng(shot);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 480);
    EXPECT_EQ(png->height, 640);
}

TEST_F(E2eTest, TheCloseButtonEndsTheRun) {
    const auto after = dir.path() / "after.png";
    const Outcome o =
        Run({"--script", Script("wait 200\nclose\nwait 100\nscreenshot " + after.string() + "\n")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(std::filesystem::exists(after)) << "the player quit, and the run with it";
}

TEST_F(E2eTest, AudioOutWritesAWavFile) {
    const auto wav = dir.path() / "out.wav";
    const Outcome o = Run({"--script", Script("wait 1000\n"), "--audio-out", wav.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto read = ReadWav(wav);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, 1);
    EXPECT_EQ(read->bits, 16);
    EXPECT_EQ(read->dataSize, read->samples.size() * 2);
}

// "-" writes the WAV to the standard output, a pipe here: streamed, with the largest sizes in
// its one header, and the same sound as a file gets.
TEST_F(E2eTest, AudioOutToThePipeOfTheStandardOutputStreamsTheWav) {
    std::filesystem::create_directories(dir.path() / "music" / "Album");
    std::filesystem::copy_file(std::filesystem::path(GYROLA_SOURCE_DIR) / "demo" /
                                   "Harbour Lights" / "01 Morning Tide.mp3",
                               dir.path() / "music" / "Album" / "01 Morning Tide.mp3");
    const std::string script = "wait 300\n" + CENTRE + CENTRE + CENTRE + "wait 1500\n";
    const auto wav = dir.path() / "out.wav";
    ASSERT_EQ(Run({"--script", Script(script).string(), "--audio-out", wav.string()}).status, 0);
    // Through a shell's pipe into cat, which writes what it reads to a file.
    const auto streamed = dir.path() / "streamed.wav";
    const Outcome o =
        RunProgram("/bin/sh", {"-c", "\"$0\" \"$@\" | cat >" + streamed.string(), GYROLA_EXECUTABLE,
                               "--storage", (dir.path() / "music").string(), "--script",
                               Script(script).string(), "--audio-out", "-"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string piped = ReadFile(streamed);
    const std::string file = ReadFile(wav);
    ASSERT_GT(file.size(), 44u + 44100);
    ASSERT_EQ(piped.size(), file.size());
    EXPECT_EQ(piped.substr(0, 4), "RIFF");
    EXPECT_EQ(piped.substr(4, 4), std::string(4, '\xFF')) << "the largest RIFF size";
    EXPECT_EQ(piped.substr(8, 32), file.substr(8, 32)) << "the same format";
    EXPECT_EQ(piped.substr(44), file.substr(44)) << "the same sound";
}

TEST_F(E2eTest, ABadScriptLineStopsTheRunWithItsFileAndLine) {
    const auto shot = dir.path() / "never.png";
    const auto script = Script("wait 10\n# fine\ntap 10 999\n");
    const Outcome o = Run({"--script", script.string(), "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("\ngyrola: " + script.string() + ":3: y 999 is outside the screen"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
    // The lines before the bad one ran, so the player started (and made its key), but it did
    // not quit: no setting was written.
    EXPECT_EQ(ReadFile(dir.path() / "config" / "gyrola" / "registry.reg").find("\"Volume\""),
              std::string::npos);
}

// A script is read as it runs: its size costs no memory, and a line too long for any command
// (or a device that never ends a line) is refused with one short line.
TEST_F(E2eTest, AScriptLineTooLongIsRefusedInOneShortLine) {
    const auto big = Script("wait 10\n" + std::string(3'000'000, 'k') + "\n");
    for (const std::string& file : {big.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        const Outcome o = Run({"--script", file});
        EXPECT_EQ(o.status, 2);
        const std::string expected =
            "gyrola: " + file + ":" + (file == "/dev/zero" ? "1" : "2") + ": line too long\n";
        EXPECT_EQ(o.err.substr(o.err.find('\n') + 1), expected);
    }
}

TEST_F(E2eTest, ErrorLinesCutAndEscapeWhatTheyQuote) {
    const Outcome option = Run({"--" + std::string(100'000, 'o') + "\x1b]0;title\x07"});
    EXPECT_EQ(option.status, 2);
    EXPECT_LT(option.err.size(), 120u) << option.err;
    EXPECT_EQ(option.err.find('\x1b'), std::string::npos);

    const Outcome script =
        Run({"--script", Script("key \x1b[2J" + std::string(4000, 'q') + "\n").string()});
    EXPECT_EQ(script.status, 2);
    EXPECT_NE(script.err.find(":1: unknown key '\\x1B[2J"), std::string::npos) << script.err;
    EXPECT_LT(script.err.size(), 300u);
}

TEST_F(E2eTest, TheStorageFolderIsNamedOnceAtTheStart) {
    const Outcome o = Run({"--script", Script("wait 10\n").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "gyrola: storage: " + (dir.path() / "music").string() + "\n");
}

TEST_F(E2eTest, AStorageFolderThatCannotBeBrowsedStopsTheStart) {
    std::ofstream(dir.path() / "a file") << "x";
    std::filesystem::create_directories(dir.path() / "closed");
    std::filesystem::permissions(dir.path() / "closed", std::filesystem::perms::none);
    struct Case {
        std::string folder;
        std::string reason;
    };
    std::vector<Case> cases = {{(dir.path() / "missing").string(), "no such folder"},
                               {(dir.path() / "a file").string(), "not a folder"}};
    // The superuser reads any folder.
    if (geteuid() != 0) cases.push_back({(dir.path() / "closed").string(), "cannot read it: "});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const Outcome o = Run({"--storage", c.folder, "--script", Script("wait 10\n").string()});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind("gyrola: --storage " + c.folder + ": " + c.reason, 0), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    std::filesystem::permissions(dir.path() / "closed", std::filesystem::perms::owner_all);
}

// Outputs are written beside their place and renamed into it: a run that cannot write them
// (here, a disk that takes only a few kilobytes, or nothing) leaves the previous files as
// they were.
TEST_F(E2eTest, OutputsThatFailToWriteLeaveThePreviousFilesAsTheyWere) {
    const auto shot = dir.path() / "end.png";
    const auto mid = dir.path() / "mid.png";
    const auto wav = dir.path() / "out.wav";
    const std::string previous = "a file from an earlier run";
    for (const auto& file : {shot, mid, wav}) std::ofstream(file) << previous;
    const Outcome pictures =
        Run({"--script", Script("wait 500\nscreenshot " + mid.string() + "\n").string(),
             "--screenshot", shot.string()},
            false, 2);
    EXPECT_EQ(pictures.status, 1) << pictures.err;
    EXPECT_NE(pictures.err.find("cannot write " + mid.string() + ": File too large"),
              std::string::npos)
        << pictures.err;
    const Outcome sound =
        Run({"--script", Script("wait 500\n").string(), "--audio-out", wav.string()}, false, -1);
    EXPECT_EQ(sound.status, 1);
    for (const auto& file : {shot, mid, wav}) EXPECT_EQ(ReadFile(file), previous) << file;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
    }
}

// The wheel stroked two steps clockwise from the ring's right end: the main menu moves from
// "Explore" to "Hide".
const std::string kTwoStepsDown = Stroke(5, 5.0, 0) + "wait 200\n";

TEST_F(E2eTest, AHiddenPlayerShowsAnEmptyScreen) {
    const auto menu = dir.path() / "menu.png";
    const auto shot = dir.path() / "hidden.png";
    const Outcome o =
        Run({"--script",
             Script(kTwoStepsDown + "screenshot " + menu.string() + "\n" + CENTRE + "wait 500\n")
                 .string(),
             "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto before = ReadPng(menu);
    const auto after = ReadPng(shot);
    ASSERT_TRUE(before && after);
    EXPECT_NE(std::count(before->pixels.begin(), before->pixels.end(), 0u),
              static_cast<long>(before->pixels.size()));
    EXPECT_EQ(after->pixels, std::vector<std::uint32_t>(after->pixels.size(), 0u));
}

TEST_F(E2eTest, CommandLineErrorsAndInformation) {
    const Outcome unknown = Run({"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos) << unknown.err;
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1) << unknown.err;

    const Outcome badScale = Run({"--scale", "zero"});
    EXPECT_EQ(badScale.status, 2);
    EXPECT_NE(badScale.err.find("--scale"), std::string::npos) << badScale.err;

    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--screenshot"), std::string::npos);
    EXPECT_TRUE(help.err.empty());

    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "gyrola 1.5.0\n");
}

TEST_F(E2eTest, OutputsThatCannotBeWrittenFailTheRun) {
    const auto shot = dir.path() / "missing" / "end.png";
    const Outcome o = Run({"--script", Script("wait 10\n"), "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(shot.string()), std::string::npos) << o.err;
}

constexpr int kDefaultVolume = 50;  // percent, with no settings saved
// The largest difference from the library's own rendering: each side's dither.
constexpr int kDitherSteps = 2;

// What the device's sound library makes of `file` at the handheld's rate and the player's
// volume: the left channel, from its first frame to its last, as many as the file's own
// frames make at that rate.
std::vector<std::int16_t> Reference(const std::filesystem::path& file) {
    TempDir out;
    const auto wav = out.path() / "reference.wav";
    {
        TestDevice device([&](device::Options& options) {
            options.audioOut = wav;
            options.mixRate = kPlayerMixRate;
        });
        FSOUND_SetBufferSize(200);
        FSOUND_Init(kPlayerMixRate, 48, FSOUND_INIT_GLOBALFOCUS);
        std::filesystem::copy_file(file, device.storage() / "track.mp3");
        FSOUND_STREAM* stream = FSOUND_Stream_Open("\\track.mp3", kPlayerStreamMode, 0, 0);
        FSOUND_SetVolume(FSOUND_Stream_Play(FSOUND_FREE, stream), kDefaultVolume * 255 / 100);
        device.device().clock.Sleep(static_cast<std::uint32_t>(FSOUND_Stream_GetLengthMs(stream)) +
                                    10);
    }
    auto left = Left(ReadWav(wav).value_or(Wav{}).samples);
    const Decoded decoded = Mpg123Decode(file);
    left.resize(std::min<std::size_t>(
        left.size(), static_cast<std::size_t>(std::llround(double(decoded.left.size()) *
                                                           kPlayerMixRate / decoded.rate))));
    return left;
}

// Whether `heard` holds `track` whole from frame `at`, but for dither.
bool HoldsAt(const std::vector<std::int16_t>& heard, std::size_t at,
             const std::vector<std::int16_t>& track) {
    if (at + track.size() > heard.size()) return false;
    for (std::size_t i = 0; i < track.size(); ++i) {
        if (std::abs(heard[at + i] - track[i]) > kDitherSteps) return false;
    }
    return true;
}

bool SilentBetween(const std::vector<std::int16_t>& heard, std::size_t from, std::size_t to) {
    to = std::min(to, heard.size());
    return std::all_of(heard.begin() + static_cast<long>(std::min(from, to)),
                       heard.begin() + static_cast<long>(to),
                       [](std::int16_t s) { return s == 0; });
}

// Choosing a track in the browser plays the folder on from it; the queue ends with the folder.
TEST_F(E2eTest, ASecondTrackChosenPlaysToTheEndOfItsFolder) {
    const auto source = std::filesystem::path(GYROLA_SOURCE_DIR) / "demo" / "Harbour Lights";
    std::filesystem::create_directories(dir.path() / "music");
    std::filesystem::copy(source, dir.path() / "music" / "Harbour Lights");
    const auto start = dir.path() / "start.png";
    const auto playing = dir.path() / "playing.png";
    const auto end = dir.path() / "end.png";
    const auto wav = dir.path() / "heard.wav";
    const Outcome o =
        Run({"--headless", "--mix-rate", std::to_string(kPlayerMixRate), "--audio-out",
             wav.string(), "--script",
             Script("wait 500\n"
                    "screenshot " +
                    start.string() + "\n" + CENTRE +     // Explore
                    "wait 100\n" + CENTRE +              // Harbour Lights, the one folder
                    "wait 100\n" + Stroke(1, 15.0, 0) +  // one step clockwise on the wheel
                    "wait 100\n" + CENTRE +              // 02 Lanterns
                    "wait 1000\n"
                    "screenshot " +
                    playing.string() +
                    "\n"
                    "wait 70000\n"
                    "screenshot " +
                    end.string() + "\n")});
    ASSERT_EQ(o.status, 0) << o.err;

    // The WAV, at the handheld's rate asked for: Lanterns from its first sample, each next
    // track from the frame after the last of the one before, then silence.
    const auto wavRead = ReadWav(wav);
    ASSERT_TRUE(wavRead);
    EXPECT_EQ(wavRead->rate, kPlayerMixRate);
    const auto heard = Left(wavRead->samples);
    const auto it = std::find_if(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_NE(it, heard.end()) << "nothing was heard";
    const auto lanterns = Reference(source / "02 Lanterns.mp3");
    ASSERT_GT(lanterns.size(), std::size_t{kPlayerMixRate});
    std::size_t at = static_cast<std::size_t>(it - heard.begin());
    // Dither may lift a silent first sample: the track lies within a few frames of the first
    // sound.
    const std::size_t sound = at;
    while (at > sound - std::min<std::size_t>(sound, 8) && !HoldsAt(heard, at, lanterns)) --at;
    ASSERT_TRUE(HoldsAt(heard, at, lanterns)) << "near frame " << sound;
    at += lanterns.size();
    for (const char* next : {"03 Slow Current.mp3", "04 Evening Harbour.mp3"}) {
        SCOPED_TRACE(next);
        auto track = Reference(source / next);
        ASSERT_GT(track.size(), std::size_t{kPlayerMixRate});
        std::size_t gap = 0;
        while (gap <= 64 && !HoldsAt(heard, at + gap, track)) ++gap;
        EXPECT_EQ(gap, 0u) << "at frame " << at;
        at += gap + track.size();
    }
    EXPECT_TRUE(SilentBetween(heard, at + kPlayerMixRate / 100, heard.size()))
        << "the queue ended with the folder";
    EXPECT_GT(heard.size(), at + kPlayerMixRate) << "and the run went on";

    // The now-playing screen shows the tag of Lanterns.
    const auto shot = ReadPng(playing);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(MatchesReference(Crop(*shot, TRACK_PANEL), "lanterns_track_panel"));

    // At the end the main menu is back with "Explore" selected, as at the start: the status bar
    // and the first row are the same picture.
    const auto first = ReadPng(start);
    const auto last = ReadPng(end);
    ASSERT_TRUE(first && last);
    const RECT statusAndFirstRow = {STATUS_PANEL.left, STATUS_PANEL.top, STATUS_PANEL.right,
                                    LIST_PANEL.top + LIST_ITEM_HEIGHT};
    for (int y = statusAndFirstRow.top; y < statusAndFirstRow.bottom; ++y) {
        for (int x = statusAndFirstRow.left; x < statusAndFirstRow.right; ++x) {
            const auto i = static_cast<std::size_t>(y * FACE_WIDTH + x);
            ASSERT_EQ(first->pixels[i], last->pixels[i]) << x << "," << y;
        }
    }
}

// An album cut from one sine, each track encoded alone: played by the real program headless,
// at the files' own rate, it is the sine unbroken, sample for sample as mpg123 decodes the
// tracks, with nothing between them and its exact length. Joins inside an MPEG frame and at
// its edge alike; and an album at the handheld's rate, played with that rate asked for
// (--mix-rate), comes out as a WAV of that rate the same way.
TEST_F(E2eTest, AnAlbumCutFromOneSinePlaysWithoutAGapAtTheFilesRate) {
    struct Case {
        std::string name;
        fixtures::AlbumSpec album;
        int rate;
        std::vector<std::string> mixRate;
    };
    fixtures::AlbumSpec handheld = fixtures::OddAlbum(kPlayerMixRate);
    handheld.lameArgs = {"-b", "128", "--cbr"};  // the most MPEG-2 layer III takes at 22,050 Hz
    const std::vector<Case> cases = {
        {"album_odd", fixtures::OddAlbum(kAlbumRate), kAlbumRate, {}},
        {"album_exact", fixtures::ExactAlbum(kAlbumRate), kAlbumRate, {}},
        {"album_22050", handheld, kPlayerMixRate, {"--mix-rate", std::to_string(kPlayerMixRate)}}};
    for (const auto& [name, album, rate, mixRate] : cases) {
        SCOPED_TRACE(name);
        const auto tracks = SineAlbum(album, name, rate);
        const auto folder = dir.path() / "music" / "Sine";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& track : tracks)
            std::filesystem::copy_file(track, folder / track.filename());
        const auto wav = dir.path() / (name + ".wav");
        // Explore, the one folder, its first track; then the album plays to its end.
        std::vector<std::string> args = {"--audio-out", wav.string(), "--script",
                                         Script("wait 500\n" + CENTRE + "wait 100\n" + CENTRE +
                                                "wait 100\n" + CENTRE + "wait 8000\n")
                                             .string()};
        args.insert(args.end(), mixRate.begin(), mixRate.end());
        const Outcome o = Run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        const auto heard = ReadWav(wav);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->rate, rate);
        const AlbumHeard found = FindAlbum(Left(heard->samples), DecodeJoined(tracks));
        ASSERT_TRUE(found.found);
        EXPECT_NEAR(found.gain, kDefaultVolume * 255 / 100 / 255.0, 0.001);
        EXPECT_LE(found.worst, kDitherSteps);
        EXPECT_EQ(found.outside, 0) << "nothing before the album or after it";
    }
}

// This machine has no DRM device: without a display the run names every way it could have
// shown the face, and the console's driver asked for by name names what it lacks.
TEST_F(E2eTest, WithoutADisplayTheDesktopRunSaysSo) {
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "the machine has a DRM device";
    const Outcome o = Run({});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("\ngyrola: no display: "), std::string::npos) << o.err;
    for (const char* way :
         {"kmsdrm", "/dev/dri", "'video'", "'input'", "WAYLAND_DISPLAY", "DISPLAY", "--headless"}) {
        EXPECT_NE(o.err.find(way), std::string::npos) << way << " in " << o.err;
    }
    const Outcome console =
        RunProgram("/usr/bin/env", {"SDL_VIDEODRIVER=kmsdrm", GYROLA_EXECUTABLE, "--storage",
                                    (dir.path() / "music").string()});
    EXPECT_EQ(console.status, 1);
    EXPECT_NE(console.err.find("\ngyrola: cannot open the console: SDL's kmsdrm driver needs a "
                               "DRM device, and /dev/dri has none"),
              std::string::npos)
        << console.err;
}

}  // namespace
}  // namespace gyrola::test
