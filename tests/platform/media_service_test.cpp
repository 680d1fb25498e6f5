// The media player object on a private session bus: offered under its name, answering from the
// copy it was handed, posting every command to the player, and telling what changed.
#include "host/mpris/media_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/mpris/file_uri.h"
#include "support/mpris_client.h"
#include "support/session_bus.h"
#include "win/media.h"

namespace gyrola::device {
namespace {

using namespace std::chrono_literals;
using test::kPlayer;
using test::kRoot;
using test::MprisClient;

// Waits up to five seconds for `done`.
bool Eventually(const std::function<bool()>& done) {
    // The steady clock keeps the deadline unaffected by changes to the wall clock. The deadline is
    // looked at between calls of `done`, so a call that blocks can stretch the wait past five
    // seconds.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The baseline copy the tests start from. Positions and lengths are in microseconds, but
// `positionAt` is a device clock reading in milliseconds: the track stood at 5 s when the clock
// read 1000. Several expected values are derived from these numbers, such as the track path ending
// in 7 and the volume 30 read back as 0.3.
MediaState Playing() {
    MediaState s;
    s.status = MediaState::Status::Playing;
    s.trackId = 7;
    s.lengthUs = 24'105'000;
    s.positionUs = 5'000'000;
    s.positionAt = 1000;
    s.volume = 30;
    s.loop = MediaState::Loop::Track;
    s.shuffle = true;
    s.canControl = true;
    s.title = "Morning Tide";
    s.artist = "Mira Sol";
    s.album = "Harbour Lights";
    s.genre = "Ambient";
    s.url = "file:///music/Harbour%20Lights/01%20Morning%20Tide.mp3";
    return s;
}

class MediaServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        bus = test::SessionBus::Start(&why);
        // Skipping in SetUp keeps the test body from running, so the bodies can use `bus` and
        // `client` without checking them.
        if (!bus) GTEST_SKIP() << why;
        client.emplace(bus->address());
    }

    // The service on the test's bus, its commands written down as text.
    void StartService() {
        // Both kinds of command land in one list in a form that can't be confused: "app 11" for an
        // application command, and "message wParam lParam" in decimal for a posted message.
        MediaCommands commands{
            [this](short command) { Note("app " + std::to_string(command)); },
            [this](UINT message, WPARAM wParam, LPARAM lParam) {
                Note(std::to_string(message) + " " + std::to_string(wParam) + " " +
                     std::to_string(lParam));
            },
        };
        // Started by the test body rather than by SetUp, so that a test can arrange the bus first,
        // for example by taking the player's name. The clock callback reads `now` afresh on each
        // call, which lets a test move time on without publishing again.
        service.emplace(
            std::move(commands), [this] { return now.load(); }, bus->address());
    }

    // The lock lets the service's callbacks add to the list from another thread while the test
    // reads it.
    void Note(std::string command) {
        std::lock_guard lock(mutex);
        commands.push_back(std::move(command));
    }
    // Returns a copy, so the caller can compare and index it after the lock is released.
    std::vector<std::string> Commands() {
        std::lock_guard lock(mutex);
        return commands;
    }

    // Publishes `state` and waits until the object answers with it.
    void Show(const MediaState& state) {
        // A failed ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(service->Publish(state));
        ASSERT_TRUE(Eventually([&] {
            // Volume, title and status alone tell the new copy from the old. A state that differs
            // from the previous one just in other fields matches at once, perhaps before the
            // object has taken it over, so a test must change one of these three to get a real
            // wait. A state with track id 0 is expected to show no title, whatever its `title`
            // says.
            return client->Double(kPlayer, "Volume") == state.volume / 100.0 &&
                   client->Metadata()["xesam:title"] == (state.trackId ? state.title : "") &&
                   client->String(kPlayer, "PlaybackStatus") ==
                       (state.status == MediaState::Status::Stopped  ? "Stopped"
                        : state.status == MediaState::Status::Paused ? "Paused"
                                                                     : "Playing");
        }));
    }

    std::unique_ptr<test::SessionBus> bus;
    std::optional<MprisClient> client;
    // Milliseconds. It starts equal to `positionAt` in Playing(), so no time has passed until a
    // test changes it. Atomic because the service may read it while the test writes.
    std::atomic<std::uint64_t> now{1000};
    std::optional<MediaService> service;
    std::mutex mutex;
    std::vector<std::string> commands;
};

TEST_F(MediaServiceTest, OfferedUnderItsNameItAnswersFromThePublishedCopy) {
    StartService();
    ASSERT_TRUE(client->WaitForPlayer(5s));
    Show(Playing());

    EXPECT_EQ(client->String(kRoot, "Identity"), "Gyrola");
    EXPECT_EQ(client->String(kRoot, "DesktopEntry"), "gyrola");
    EXPECT_EQ(client->Bool(kRoot, "CanQuit"), true);
    EXPECT_EQ(client->Bool(kRoot, "CanRaise"), true);
    EXPECT_EQ(client->Bool(kRoot, "HasTrackList"), false);
    EXPECT_EQ(client->StringArrayText(kRoot, "SupportedUriSchemes"), "");
    EXPECT_EQ(client->StringArrayText(kRoot, "SupportedMimeTypes"), "");

    EXPECT_EQ(client->String(kPlayer, "PlaybackStatus"), "Playing");
    EXPECT_EQ(client->String(kPlayer, "LoopStatus"), "Track");
    EXPECT_EQ(client->Bool(kPlayer, "Shuffle"), true);
    // Exact comparison works here: 30 / 100.0 rounds to the same double as the literal 0.3.
    EXPECT_EQ(client->Double(kPlayer, "Volume"), 0.3);
    for (const char* rate : {"Rate", "MinimumRate", "MaximumRate"}) {
        EXPECT_EQ(client->Double(kPlayer, rate), 1.0) << rate;
    }
    for (const char* can :
         {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"}) {
        EXPECT_EQ(client->Bool(kPlayer, can), true) << can;
    }
    const std::map<std::string, std::string> metadata = {
        {"mpris:trackid", "/org/gyrola/track/7"},
        {"mpris:length", "24105000"},
        {"xesam:title", "Morning Tide"},
        {"xesam:artist", "Mira Sol"},
        {"xesam:album", "Harbour Lights"},
        {"xesam:genre", "Ambient"},
        {"xesam:url", "file:///music/Harbour%20Lights/01%20Morning%20Tide.mp3"},
    };
    // Comparing the whole map also catches a key that shouldn't be there.
    EXPECT_EQ(client->Metadata(), metadata);

    // With no track: nothing to describe, and nothing to play, pause or seek.
    Show(MediaState{});
    EXPECT_TRUE(client->Metadata().empty());
    EXPECT_EQ(client->String(kPlayer, "PlaybackStatus"), "Stopped");
    EXPECT_EQ(client->Bool(kPlayer, "CanPlay"), false);
    // CanControl stays true even with no track, unlike CanPlay above.
    EXPECT_EQ(client->Bool(kPlayer, "CanControl"), true);
}

// Every artist the copy names goes out in xesam:artist; a copy that names none sends its one.
TEST_F(MediaServiceTest, EveryArtistNamedIsSentElseTheOne) {
    StartService();
    ASSERT_TRUE(client->WaitForPlayer(5s));
    Show(Playing());
    // Playing() leaves `artists` empty, so the single `artist` is what gets sent.
    EXPECT_EQ(client->MetadataStrings("xesam:artist"), std::vector<std::string>{"Mira Sol"});
    MediaState duet = Playing();
    duet.title = "Duet";  // Show waits for the new title
    duet.artists = {"Mira Sol", "Ola Ray", "\u30b5\u30af\u30e9"};
    Show(duet);
    // `artist` still holds "Mira Sol" in this copy; the exact match shows it isn't sent a second
    // time beside the list.
    EXPECT_EQ(client->MetadataStrings("xesam:artist"), duet.artists);
    EXPECT_EQ(client->Metadata()["xesam:title"], "Duet");
}

// The device clock decides where a playing track is when asked: it runs on from the time the
// copy gives, never past the end, and stands while paused.
TEST_F(MediaServiceTest, ThePositionRunsOnWhilePlayingAndStandsWhilePaused) {
    StartService();
    ASSERT_TRUE(client->WaitForPlayer(5s));
    Show(Playing());
    EXPECT_EQ(client->Int64(kPlayer, "Position"), 5'000'000);
    now = 3500;
    // 2500 ms after `positionAt`: 5'000'000 + 2500 * 1000 = 7'500'000.
    EXPECT_EQ(client->Int64(kPlayer, "Position"), 7'500'000);
    now = 60'000;
    // 59 s have passed, which would give 64'000'000, so the answer is held at the track's length.
    EXPECT_EQ(client->Int64(kPlayer, "Position"), 24'105'000);

    // The clock still reads 60'000 here, so getting `positionUs` back unchanged shows that elapsed
    // time is ignored while paused.
    MediaState paused = Playing();
    paused.status = MediaState::Status::Paused;
    Show(paused);
    EXPECT_EQ(client->Int64(kPlayer, "Position"), 5'000'000);
}

// Each method and setter posts its command and nothing else; the player checks what it means
// when the command runs.
TEST_F(MediaServiceTest, EveryCommandIsPostedToThePlayer) {
    StartService();
    ASSERT_TRUE(client->WaitForPlayer(5s));
    // Expected texts up to the value that varies. A seek carries its offset in lParam, a position
    // carries the track id in wParam and the time in lParam, and a volume is the wParam itself,
    // which is why its cases end in " 0".
    const std::string seek = std::to_string(WM_MEDIA_SEEK) + " 0 ";
    const std::string position = std::to_string(WM_MEDIA_SETPOSITION) + " 7 ";
    const std::string volume = std::to_string(WM_MEDIA_SETVOLUME) + " ";
    struct Case {
        std::function<std::string()> act;
        std::string error;   // the error the client gets, if any
        std::string posted;  // the command posted; empty for none
    };
    // No copy is published in this test, so the commands can't depend on a current track. Seek
    // offsets go from microseconds to milliseconds: -2'500'000 becomes -2500. Volumes become whole
    // percent held to 0-100: 0.304 gives 30, -1.0 gives 0 and 7.0 gives 100, while NaN is refused.
    // A rate of 0 posts the same command as Pause, and a rate of 2.0 is accepted without an error
    // but posts nothing.
    const Case cases[] = {
        {[&] { return client->Call(kPlayer, "Next"); }, "", "app 11"},
        {[&] { return client->Call(kPlayer, "Previous"); }, "", "app 12"},
        {[&] { return client->Call(kPlayer, "Stop"); }, "", "app 13"},
        {[&] { return client->Call(kPlayer, "PlayPause"); }, "", "app 14"},
        {[&] { return client->Call(kPlayer, "Play"); }, "", "app 46"},
        {[&] { return client->Call(kPlayer, "Pause"); }, "", "app 47"},
        {[&] { return client->Call(kPlayer, "Seek", "x", INT64_C(-2'500'000)); }, "",
         seek + "-2500"},
        {[&] {
             // The 7 that is posted comes from the object path. The odd 999 microseconds are
             // dropped: 3'000'999 becomes 3000 ms.
             return client->Call(kPlayer, "SetPosition", "ox", "/org/gyrola/track/7",
                                 INT64_C(3'000'999));
         },
         "", position + "3000"},
        {[&] {
             // A track path outside the player's own prefix is ignored without an error, even
             // though it also ends in 7.
             return client->Call(kPlayer, "SetPosition", "ox", "/org/other/7", INT64_C(3'000'000));
         },
         "", ""},
        {[&] {
             // A negative position is likewise ignored without an error.
             return client->Call(kPlayer, "SetPosition", "ox", "/org/gyrola/track/7", INT64_C(-1));
         },
         "", ""},
        {[&] { return client->Call(kPlayer, "OpenUri", "s", "file:///x.mp3"); },
         "org.freedesktop.DBus.Error.NotSupported", ""},
        {[&] { return client->Set("Volume", "d", 0.304); }, "", volume + "30 0"},
        {[&] { return client->Set("Volume", "d", -1.0); }, "", volume + "0 0"},
        {[&] { return client->Set("Volume", "d", 7.0); }, "", volume + "100 0"},
        {[&] { return client->Set("Volume", "d", std::nan("")); },
         "org.freedesktop.DBus.Error.InvalidArgs", ""},
        {[&] { return client->Set("LoopStatus", "s", "Playlist"); }, "",
         std::to_string(WM_MEDIA_SETLOOP) + " 2 0"},
        {[&] { return client->Set("LoopStatus", "s", "Sometimes"); },
         "org.freedesktop.DBus.Error.InvalidArgs", ""},
        {[&] { return client->Set("Shuffle", "b", 1); }, "",
         std::to_string(WM_MEDIA_SETSHUFFLE) + " 1 0"},
        {[&] { return client->Set("Rate", "d", 0.0); }, "", "app 47"},
        {[&] { return client->Set("Rate", "d", 2.0); }, "", ""},
        {[&] { return client->Call(kRoot, "Raise"); }, "", std::to_string(WM_MEDIA_RAISE) + " 0 0"},
        {[&] { return client->Call(kRoot, "Quit"); }, "", std::to_string(WM_MEDIA_QUIT) + " 0 0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The list keeps growing across the cases, so each one is judged by what it adds.
        const size_t before = Commands().size();
        EXPECT_EQ(cases[i].act(), cases[i].error);
        // The command is posted before the call is answered.
        const auto after = Commands();
        if (cases[i].posted.empty()) {
            EXPECT_EQ(after.size(), before);
        } else {
            // Fatal, so that back() isn't reached with an empty list.
            ASSERT_EQ(after.size(), before + 1);
            EXPECT_EQ(after.back(), cases[i].posted);
        }
    }
}

// PropertiesChanged names what differs from the copy before; Seeked follows a jump; a copy
// that differs only in its position says nothing.
TEST_F(MediaServiceTest, ChangesAreToldAsTheyArePublished) {
    StartService();
    ASSERT_TRUE(client->WaitForPlayer(5s));
    // Listening starts before the first copy is published, so that its signals arrive and can be
    // drained below.
    ASSERT_TRUE(client->Listen());
    MediaState state = Playing();
    Show(state);
    // Drains what the first copy caused, until 100 ms pass in silence. Otherwise a leftover signal
    // would be taken for the answer to the next Publish.
    while (client->NextSignal(100ms)) {
    }

    state.status = MediaState::Status::Paused;
    state.volume = 40;
    ASSERT_TRUE(service->Publish(state));
    auto signal = client->NextSignal(5s);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->member, "PropertiesChanged");
    // The order is part of the check, since vectors are compared element by element.
    EXPECT_EQ(signal->names, (std::vector<std::string>{"PlaybackStatus", "Volume"}));

    state.positionUs = 9'000'000;  // the position alone: nothing to tell
    ASSERT_TRUE(service->Publish(state));
    state.seekCount = 1;
    state.positionUs = 12'000'000;
    ASSERT_TRUE(service->Publish(state));
    // This also proves that the position-only copy was silent: a signal from it would have arrived
    // ahead of Seeked.
    signal = client->NextSignal(5s);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->member, "Seeked");
    EXPECT_EQ(signal->position, 12'000'000);

    state.trackId = 8;
    state.title = "Lanterns";
    state.canControl = false;
    state.loop = MediaState::Loop::None;
    state.shuffle = false;
    ASSERT_TRUE(service->Publish(state));
    signal = client->NextSignal(5s);
    ASSERT_TRUE(signal);
    // Track id and title together show up as one name, Metadata. `canControl` going false changes
    // the five other Can properties, but CanControl itself isn't named.
    EXPECT_EQ(signal->names,
              (std::vector<std::string>{"Metadata", "LoopStatus", "Shuffle", "CanGoNext",
                                        "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"}));
    EXPECT_FALSE(client->NextSignal(200ms)) << "one signal for one copy";
}

// The name belongs to whoever took it first: the service leaves it and offers nothing.
TEST_F(MediaServiceTest, ANameOwnedByAnotherProgramIsNotTakenOver) {
    // The name has to be taken before the service starts, or the service could get it first.
    ASSERT_TRUE(client->Own(test::kPlayerName));
    const std::string owner = client->OwnerOf(test::kPlayerName);
    StartService();
    // Publish returning false is how the service reports that it isn't on offer. It is polled
    // because the refusal may come some time after construction.
    EXPECT_TRUE(Eventually([&] { return !service->Publish(Playing()); }));
    EXPECT_EQ(client->OwnerOf(test::kPlayerName), owner);
}

// Doesn't use the fixture, so it runs even where no private bus can be started.
TEST(MediaServiceWithoutABusTest, NothingIsOffered) {
    test::TempDir dir;
    // The address names a socket in a fresh folder where nothing listens. Construction has to get
    // through that, with the failure showing up later in Publish.
    MediaService service(
        {[](short) {}, [](UINT, WPARAM, LPARAM) {}}, [] { return 0u; },
        "unix:path=" + (dir.path() / "no-bus").string());
    EXPECT_TRUE(Eventually([&] { return !service.Publish(Playing()); }));
}

TEST(FileUriTest, EveryByteButUnreservedOnesAndSlashesIsPercentEncoded) {
    // Paths are encoded byte by byte, not by character: the two bytes of an accented letter become
    // %C3%A9, and a lone 0xFF, which isn't valid UTF-8, still becomes %FF. The percent sign is
    // encoded too, so "100%" turns into "100%25".
    const std::pair<std::string, std::string> cases[] = {
        {"/music/a.mp3", "file:///music/a.mp3"},
        {"/music/Harbour Lights/01 Tide.mp3", "file:///music/Harbour%20Lights/01%20Tide.mp3"},
        {"/m/caf\xC3\xA9~_-.mp3", "file:///m/caf%C3%A9~_-.mp3"},
        {"/m/raw\xFF.mp3", "file:///m/raw%FF.mp3"},
        {"/m/100% #1?&=+.mp3", "file:///m/100%25%20%231%3F%26%3D%2B.mp3"},
    };
    for (const auto& [path, uri] : cases) EXPECT_EQ(FileUri(path), uri) << path;
}

}  // namespace
}  // namespace gyrola::device
