// A player on the headless device with the five test tracks in "\Tracks\" (and a folder named
// like a track, which must never be played) and the marks in "\Long\", driven through the
// browser and the buttons.
#pragma once

#include <filesystem>
#include <memory>

#include "nav_helpers.h"
#include "playback/queue.h"
#include "playback/stream.h"
#include "playback_fixtures.h"
#include "support/wav_reader.h"

namespace gyrola::test {

/// The enumeration index of `name` among the matches of "\Tracks\*.mp3".
inline int ScanIndex(const std::u16string& name) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(u"\\Tracks\\*.mp3", &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    int index = 0;
    bool more = true;
    while (more && name != found.cFileName) {
        more = FindNextFileW(search, &found);
        ++index;
    }
    FindClose(search);
    return more ? index : -1;
}

class PlaybackTest : public ::testing::Test {
  protected:
    void SetUp() override { Boot(); }

    /// Starts the player, its sound written to `wav` when one is named, and opens "\Tracks\".
    void Boot(const std::filesystem::path& wav = {}) {
        player = std::make_unique<PlayerDevice>([&](device::Options& options) {
            options.audioOut = wav;
            options.mixRate = kFixtureRate;
        });
        const auto tracks = player->test().storage() / "Tracks";
        std::filesystem::create_directories(tracks / "Beta.mp3");
        for (int n = 0; n < 5; ++n) {
            std::filesystem::copy_file(TrackFixture(n),
                                       tracks / (std::string(kTrackNames[n]) + ".mp3"));
        }
        std::filesystem::create_directories(player->test().storage() / "Long");
        std::filesystem::copy_file(MarksFixture(), player->test().storage() / "Long" / "Marks.mp3");
        ASSERT_TRUE(player->Start());
        g_app.volume = 100;  // heard as decoded
        Choose(u"Explore\t>");
        Choose(u"Tracks\t>");
    }

    void Choose(const std::u16string& text) { test::Choose(*player, text); }
    void Menu() { test::Menu(*player); }

    /// Runs the device for `ms` of device time as its message loop would: each message is
    /// handled at the time it comes, a track's end notice as that track ends.
    void Run(std::uint32_t ms) {
        auto& clock = player->device().clock;
        const std::uint64_t until = clock.Now() + ms;
        while (clock.Now() < until) {
            const auto due = clock.NextDeadline();
            clock.AdvanceTo(due && *due > clock.Now() && *due < until ? *due : until);
            player->Pump();
        }
        player->Pump();
    }
    /// Runs the device for `ms` of device time without handling any message.
    void Advance(std::uint32_t ms) { player->device().clock.Sleep(ms); }
    std::uint64_t Now() { return player->device().clock.Now(); }

    /// The open track's number (0 for Alpha), told by its length; -1 when none is open.
    static int OpenTrack() { return g_app.streamOpen ? g_app.trackLengthSec - 2 : -1; }
    /// The open stream's position in ms.
    static int StreamMs() { return FSOUND_Stream_GetTime(g_app.stream); }

    std::unique_ptr<PlayerDevice> player;
};

}  // namespace gyrola::test
