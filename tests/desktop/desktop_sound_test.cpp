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
#include "support/monitor_recording.h"
#include "support/pulse_server.h"
#include "support/read_file.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;

class DesktopSoundTest : public DesktopTest {
  protected:
    // The odd album in the storage's one folder, and the volume at 100; its tracks.
    std::vector<std::filesystem::path> PlaceAlbum() {
        const auto config = dir.path() / "config" / "gyrola";
        std::filesystem::create_directories(config);
        std::ofstream(config / "registry.reg")
            << "GYROLA REGISTRY 1\n\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n"
               "\"Volume\"=dword:00000064\n";
        const auto tracks = SineAlbum(fixtures::OddAlbum(kAlbumRate), "album_odd");
        const auto folder = dir.path() / "music" / "Sine";
        std::filesystem::create_directories(folder);
        for (const auto& track : tracks)
            std::filesystem::copy_file(track, folder / track.filename());
        return tracks;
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
        for (int i = 0; i < 100 && recording.frames() < kAlbumRate / 10; ++i) {
            std::this_thread::sleep_for(100ms);
        }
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

}  // namespace
}  // namespace gyrola::test
