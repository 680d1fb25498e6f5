// The desktop player's sound as its users hear it: an album cut from one sine plays without a
// gap through SDL's sound output (its disk driver, which writes what it plays to a file) and
// through a real sound server (PulseAudio, recorded from its null sink's monitor), at the
// files' own rate and, at full volume, sample for sample as decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "desktop/desktop_fixture.h"
#include "support/album_check.h"
#include "support/face_points.h"
#include "support/fixture_once.h"
#include "support/mixed_album.h"
#include "support/monitor_recording.h"
#include "support/pulse_server.h"
#include "support/read_file.h"
#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;

class DesktopSoundTest : public DesktopTest {
  protected:
    // `tracks` in the storage's one folder, and the volume at 100; the tracks.
    std::vector<std::filesystem::path> Place(const std::vector<std::filesystem::path>& tracks) {
        const auto config = dir.path() / "config" / "gyrola";
        std::filesystem::create_directories(config);
        std::ofstream(config / "registry.reg")
            << "GYROLA REGISTRY 1\n\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n"
               "\"Volume\"=dword:00000064\n";
        const auto folder = dir.path() / "music" / "Tracks";
        std::filesystem::create_directories(folder);
        for (const auto& track : tracks)
            std::filesystem::copy_file(track, folder / track.filename());
        return tracks;
    }
    std::vector<std::filesystem::path> PlaceAlbum() {
        return Place(SineAlbum(fixtures::OddAlbum(kAlbumRate), "album_odd"));
    }

    // The player with `sound` as its sound output's environment, run after `prefix`.
    std::unique_ptr<Process> SoundPlayer(std::vector<std::string> sound,
                                         std::vector<std::string> prefix = {}) {
        sound.insert(sound.end(), {"XDG_RUNTIME_DIR=" + (dir.path() / "run").string(),
                                   "XDG_CONFIG_HOME=" + (dir.path() / "config").string()});
        prefix.insert(prefix.end(), {GYROLA_EXECUTABLE, "--storage",
                                     (dir.path() / "music").string(), "--scale", "1"});
        return x->Spawn(prefix, sound);
    }

    // Explore, the one folder, its first track.
    bool PlayFolder(const std::string& window) {
        for (int i = 0; i < 3; ++i) {
            if (!x->Click(window, WHEEL_CENTRE.x, WHEEL_CENTRE.y)) return false;
        }
        return true;
    }

    // Waits (a minute at most) until `recording` has gone on for the album's length and a
    // little more since its first sound, then finds the album there.
    static AlbumHeard AwaitAlbum(const std::function<std::vector<std::int16_t>()>& recording,
                                 const std::vector<std::int16_t>& album) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        std::vector<std::int16_t> heard;
        while (std::chrono::steady_clock::now() < end) {
            heard = Left(recording());
            const auto sound =
                std::find_if(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; });
            if (sound != heard.end() &&
                heard.end() - sound > static_cast<long>(album.size()) + kAlbumRate / 5) {
                break;
            }
            std::this_thread::sleep_for(200ms);
        }
        return FindAlbum(heard, album);
    }
};

TEST_F(DesktopSoundTest, AnAlbumPlaysWithoutAGapThroughSdlsOutput) {
    const auto album = DecodeJoined(PlaceAlbum());
    const auto raw = dir.path() / "sound.raw";
    auto player = SoundPlayer({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()});
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player->err();
    ASSERT_TRUE(PlayFolder(window));
    const AlbumHeard found = AwaitAlbum(
        [&] {
            const std::string bytes = ReadFile(raw);
            std::vector<std::int16_t> stereo(bytes.size() / 2);
            std::memcpy(stereo.data(), bytes.data(), stereo.size() * 2);
            return stereo;
        },
        album);
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.gain, 1.0);
    EXPECT_EQ(found.worst, 0);
    EXPECT_EQ(found.outside, 0) << "nothing before the album or after it";
    EXPECT_FALSE(player->Wait(0ms)) << player->err();
}

TEST_F(DesktopSoundTest, AnAlbumPlaysWithoutAGapThroughASoundServerAtTheFilesRate) {
    std::string why;
    const auto pulse = PulseServer::Start(&why);
    if (!pulse) GTEST_SKIP() << why;
    const auto album = DecodeJoined(PlaceAlbum());
    // The player writes to the server itself (no SDL_AUDIODRIVER), well ahead: each join is
    // written over the silence the server rendered past the track's end.
    const auto env = pulse->ClientEnv();
    // A recording in which the server itself ran dry (the machine starved it of time) says
    // nothing of the joins: it is made again, a few times at most.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        // The sink runs, and is recorded, before the player plays into it.
        const auto silence = pulse->Silence(kAlbumRate);
        const MonitorRecording recording(*pulse, kAlbumRate);
        ASSERT_TRUE(recording.AwaitRunning());
        auto player = SoundPlayer(env);
        const std::string window = FaceWindow();
        ASSERT_FALSE(window.empty()) << player->err();
        // Counted from here: a stream runs dry once as it starts.
        const int underruns = pulse->Underruns();
        ASSERT_TRUE(PlayFolder(window));
        // While it plays, the server takes the player's sound at the files' rate, as it takes
        // the silence: nothing resamples it.
        std::vector<std::string> formats;
        for (int i = 0; i < 100 && formats.size() < 2; ++i) {
            std::this_thread::sleep_for(100ms);
            formats = pulse->SinkInputFormats();
        }
        EXPECT_EQ(formats, (std::vector<std::string>(2, "s16le 2ch 44100Hz")));
        const AlbumHeard found = AwaitAlbum([&] { return recording.Samples(); }, album);
        const bool exact =
            found.found && found.gain == 1.0 && found.worst == 0 && found.outside == 0;
        if (!exact && pulse->Underruns() > underruns) continue;
        ASSERT_TRUE(found.found);
        EXPECT_EQ(found.gain, 1.0);
        EXPECT_EQ(found.worst, 0);
        EXPECT_EQ(found.outside, 0) << "nothing before the album or after it";
        EXPECT_FALSE(player->Wait(0ms)) << player->err();
        return;
    }
    FAIL() << "the sound server ran dry in every attempt: the machine is too busy to tell";
}

// A sweep of 12 s at half scale, from 100 to 800 Hz: no two stretches of it alike, and a cut
// anywhere a step far above its own.
constexpr std::int64_t kSweepFrames = 12 * kAlbumRate;
std::filesystem::path SweepTrack() {
    return FixtureOnce("sweep", "sweep.mp3", [](const std::filesystem::path& file) {
        fixtures::EncodeMp3(fixtures::Sweep(kAlbumRate, 2, kSweepFrames, 100, 800, 0.5), file,
                            {"-b", "320", "--cbr"});
    });
}

TEST_F(DesktopSoundTest, ThroughASoundServerAPauseAndAResumeAreHeardAtOnceWithoutAClickOrARepeat) {
    std::string why;
    const auto pulse = PulseServer::Start(&why);
    if (!pulse) GTEST_SKIP() << why;
    const auto decoded = Mpg123Decode(Place({SweepTrack()})[0]).left;
    const auto silence = pulse->Silence(kAlbumRate);
    const MonitorRecording recording(*pulse, kAlbumRate);
    ASSERT_TRUE(recording.AwaitRunning());
    auto player = SoundPlayer(pulse->ClientEnv());
    const std::string window = FaceWindow();
    ASSERT_FALSE(window.empty()) << player->err();
    ASSERT_TRUE(PlayFolder(window));

    // Once a second of the sweep is heard: paused, resumed, paused and resumed again, each
    // once the last is heard. The server renders a second ahead: a change it did not take
    // back would be heard up to a second late.
    const auto firstSound = [&] {
        const auto left = Left(recording.Samples());
        return static_cast<double>(
            std::find_if(left.begin(), left.end(), [](std::int16_t s) { return s != 0; }) -
            left.begin());
    };
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (firstSound() >= static_cast<double>(recording.frames()) &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(recording.AwaitFrames(firstSound() + kAlbumRate));
    std::vector<MonitorRecording::Clock::time_point> keys;
    for (int i = 0; i < 4; ++i) {
        keys.push_back(MonitorRecording::Clock::now());
        ASSERT_TRUE(x->Key(window, "space"));
        ASSERT_TRUE(recording.AwaitFrames(recording.FrameAt(keys.back()) + 0.6 * kAlbumRate));
    }

    // The sweep heard in three stretches, each going on where the last stopped, give or take
    // the ramp both sides of a pause share; never a step above the sweep's own and the ramp's.
    const auto heard = Left(recording.Samples());
    const auto matches = FindMatches(heard, decoded, kAlbumRate / 10);
    ASSERT_EQ(matches.size(), 3u);
    const std::size_t ramp = kAlbumRate * 5 / 1000;
    const double ownStep = 0.5 * 32767 * 2 * 3.14159265 * 800 / kAlbumRate;
    const double stepLimit = ownStep + 0.5 * 32767 / ramp + 4;
    for (std::size_t k = 0; k + 1 < matches.size(); ++k) {
        SCOPED_TRACE("pause " + std::to_string(k + 1));
        const Match& before = matches[k];
        const Match& after = matches[k + 1];
        const std::size_t stopped = before.decoded + before.frames;
        EXPECT_GE(after.decoded, stopped) << "repeated";
        EXPECT_LE(after.decoded, stopped + ramp) << "lost";
        const std::size_t from = before.heard + before.frames - 1;
        const std::size_t to = after.heard + 1;
        EXPECT_LE(LargestStep(std::span(heard).subspan(from - 100, to - from + 200)), stepLimit);
        // A change is heard (its ramp begins) within a little of the key however busy the
        // machine: about 25 ms (scripts/listen tells), never near the second the server
        // rendered ahead.
        const double pauseMs = (double(from) - recording.FrameAt(keys[2 * k])) * 1000 / kAlbumRate;
        const double resumeMs =
            (double(after.heard) - double(ramp) - recording.FrameAt(keys[2 * k + 1])) * 1000 /
            kAlbumRate;
        EXPECT_LT(pauseMs, 300);
        EXPECT_LT(resumeMs, 300);
        // Not before the key either, but for how well the recording tells the frame heard at
        // the key's moment: the time stamp of the burst that brought it, a few milliseconds
        // late when the machine is busy, and a piece of the fine silence (2 ms).
        constexpr double kClockMs = 20;
        EXPECT_GT(pauseMs, -kClockMs);
        EXPECT_GT(resumeMs, -kClockMs);
    }
    EXPECT_FALSE(player->Wait(0ms)) << player->err();
}

// An album of mixed formats and rates through the sound server, at the sink's 44.1 kHz: in its
// order, with no silence, and the FLAC converted to that rate its tone to its edges.
TEST_F(DesktopSoundTest, AnAlbumOfMixedFormatsAndRatesPlaysThroughASoundServerWithoutAGap) {
    std::string why;
    const auto pulse = PulseServer::Start(&why);
    if (!pulse) GTEST_SKIP() << why;
    Place(MixedAlbum());
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const auto silence = pulse->Silence(kAlbumRate);
        const MonitorRecording recording(*pulse, kAlbumRate);
        ASSERT_TRUE(recording.AwaitRunning());
        auto player = SoundPlayer(pulse->ClientEnv());
        const std::string window = FaceWindow();
        ASSERT_FALSE(window.empty()) << player->err();
        const int underruns = pulse->Underruns();
        ASSERT_TRUE(PlayFolder(window));
        // Until the album and a second more have been heard since its first sound.
        const auto end = std::chrono::steady_clock::now() + 60s;
        MixedHeard heard;
        while (std::chrono::steady_clock::now() < end) {
            const auto left = Left(recording.Samples());
            const auto sound = std::find_if(left.begin(), left.end(),
                                            [](std::int16_t s) { return std::abs(s) > 100; });
            if (sound != left.end() && left.end() - sound > (kMixedAlbumSeconds + 1) * kAlbumRate) {
                heard = HearMixedAlbum(left, kAlbumRate);
                break;
            }
            std::this_thread::sleep_for(200ms);
        }
        const std::vector<int> tones(std::begin(kMixedTones), std::end(kMixedTones));
        const bool whole =
            heard.tones == tones && heard.longestGap <= 1 && heard.flacError <= kMixedFlacError;
        if (!whole && pulse->Underruns() > underruns) continue;
        EXPECT_EQ(heard.tones, tones);
        EXPECT_LE(heard.longestGap, 1u);
        EXPECT_LE(heard.flacError, kMixedFlacError);
        EXPECT_NEAR(static_cast<double>(heard.frames) / kAlbumRate, kMixedAlbumSeconds, 0.01);
        EXPECT_FALSE(player->Wait(0ms)) << player->err();
        return;
    }
    FAIL() << "the sound server ran dry in every attempt: the machine is too busy to tell";
}

}  // namespace
}  // namespace gyrola::test
