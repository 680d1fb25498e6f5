// What the player plays reaches the desktop's media controls: the device's service on a test's
// own session bus answers from the copy the player hands it after every message, and the
// player's commands come back through it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "core/input.h"
#include "host/mpris/media_service.h"
#include "playback_helpers.h"
#include "support/mpris_client.h"
#include "support/read_file.h"
#include "support/session_bus.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;

class RemotePublishTest : public PlaybackTest {
  protected:
    void SetUp() override {
        std::string why;
        bus = SessionBus::Start(&why);
        if (!bus) GTEST_SKIP() << why;
        PlaybackTest::SetUp();
        // The start-up found no media controls and stopped publishing: it starts again.
        Offer();
        g_app.mediaInfoRefused = FALSE;
        client.emplace(bus->address());
        ASSERT_TRUE(client->WaitForPlayer(5s));
        ASSERT_TRUE(client->Listen());
    }

    // The device offers media controls on the test's bus, as a desktop's device does on the
    // session bus.
    void Offer() {
        device::MediaCommands commands{
            [](short command) { device::input::AppCommand(command, FAPPCOMMAND_OEM); },
            device::input::MediaCommand};
        player->device().media = std::make_unique<device::MediaService>(
            std::move(commands), [&clock = player->device().clock] { return clock.Now(); },
            bus->address());
    }

    // Pumps the player's messages until `done`, for up to five seconds of real time: the bus
    // answers on its own thread.
    bool Until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            player->Pump();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(5ms);
        }
    }

    // The next signal that is `member`, skipping others.
    std::optional<MprisClient::Signal> Next(const std::string& member) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            player->Pump();
            auto signal = client->NextSignal(20ms);
            if (signal && signal->member == member) return signal;
        }
        return std::nullopt;
    }

    std::optional<std::int64_t> Position() { return client->Int64(kPlayer, "Position"); }

    std::unique_ptr<SessionBus> bus;
    std::optional<MprisClient> client;
};

TEST_F(RemotePublishTest, TheTrackIsDescribedAsItsPanelShowsIt) {
    Choose(u"Charlie");
    ASSERT_TRUE(Until([&] { return client->String(kPlayer, "PlaybackStatus") == "Playing"; }));
    auto metadata = client->Metadata();
    const std::string charlie = metadata["mpris:trackid"];
    EXPECT_TRUE(charlie.starts_with("/org/gyrola/track/")) << charlie;
    EXPECT_EQ(metadata["mpris:length"], "4500000");
    // The fixture has no tag: the panel shows "Unknown", and the desktop hears of no texts.
    EXPECT_EQ(std::u16string(g_app.tags.title), u"Unknown");
    for (const char* key : {"xesam:title", "xesam:artist", "xesam:album", "xesam:genre"}) {
        EXPECT_EQ(metadata.count(key), 0u) << key;
    }
    const std::string url = metadata["xesam:url"];
    EXPECT_TRUE(url.starts_with("file:///") && url.ends_with("/Tracks/Charlie.mp3")) << url;
    EXPECT_EQ(client->Double(kPlayer, "Volume"), 1.0);
    EXPECT_EQ(client->Bool(kPlayer, "CanGoNext"), true);

    // Next, from the bus: the next track, with an id of its own.
    while (client->NextSignal(200ms)) {
    }
    EXPECT_EQ(client->Call(kPlayer, "Next"), "");
    const auto changed = Next("PropertiesChanged");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->names, std::vector<std::string>{"Metadata"});
    metadata = client->Metadata();
    EXPECT_EQ(metadata["mpris:length"], "5500000");
    EXPECT_NE(metadata["mpris:trackid"], charlie);
    EXPECT_EQ(OpenTrack(), 3);

    // Stop keeps the track, waiting at its start; Play plays it from there.
    EXPECT_EQ(client->Call(kPlayer, "Stop"), "");
    ASSERT_TRUE(Until([&] { return client->String(kPlayer, "PlaybackStatus") == "Stopped"; }));
    EXPECT_EQ(client->Metadata(), metadata);
    EXPECT_EQ(client->Bool(kPlayer, "CanPlay"), true);
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    EXPECT_EQ(client->Call(kPlayer, "Play"), "");
    ASSERT_TRUE(Until([&] { return client->String(kPlayer, "PlaybackStatus") == "Playing"; }));
    EXPECT_EQ(OpenTrack(), 3);
    EXPECT_LT(FSOUND_Stream_GetTime(g_app.stream), 1000);
}

// The position runs on with the device's clock; every jump but playing on is told, also one
// made by hand in the seek view.
TEST_F(RemotePublishTest, ThePositionFollowsTheTrackAndJumpsAreTold) {
    Choose(u"Echo");
    ASSERT_TRUE(Until([&] { return client->String(kPlayer, "PlaybackStatus") == "Playing"; }));
    Run(2000);
    EXPECT_NEAR(*Position(), StreamMs() * 1000, 250'000);

    EXPECT_EQ(client->Call(kPlayer, "Seek", "x", INT64_C(2'000'000)), "");
    auto seeked = Next("Seeked");
    ASSERT_TRUE(seeked);
    EXPECT_NEAR(seeked->position, 4'000'000, 100'000);
    EXPECT_NEAR(StreamMs(), 4000, kOutputBlockMs);

    // The seek view by key: back to 0 s, applied at the next tick.
    OnCenterButton();
    device::input::Key(VK_UP);
    Run(1000);
    seeked = Next("Seeked");
    ASSERT_TRUE(seeked);
    EXPECT_LT(seeked->position, 1'000'000);

    // Paused, it stands where it was paused.
    EXPECT_EQ(client->Call(kPlayer, "Pause"), "");
    ASSERT_TRUE(Until([&] { return client->String(kPlayer, "PlaybackStatus") == "Paused"; }));
    const auto paused = Position();
    Run(1000);
    EXPECT_EQ(Position(), paused);
    EXPECT_EQ(*paused, g_app.resumeMs * 1000LL);
}

// The player's own settings, changed from the bus, come back as the player now has them.
TEST_F(RemotePublishTest, SettingsSetFromTheBusAreShownAsThePlayerHasThem) {
    EXPECT_EQ(client->Set("LoopStatus", "s", "Track"), "");
    EXPECT_EQ(client->Set("Shuffle", "b", 1), "");
    EXPECT_EQ(client->Set("Volume", "d", 0.3), "");
    ASSERT_TRUE(Until([&] { return client->Double(kPlayer, "Volume") == 0.3; }));
    EXPECT_EQ(client->String(kPlayer, "LoopStatus"), "Track");
    EXPECT_EQ(client->Bool(kPlayer, "Shuffle"), true);
    EXPECT_EQ(g_app.repeatMode, REPEAT_ONE);
    EXPECT_TRUE(g_app.shuffle);
    EXPECT_EQ(g_app.volume, 30);
}

TEST(RemoteWithoutControlsTest, ADeviceWithoutMediaControlsIsNotAskedAgain) {
    PlayerDevice player;
    ASSERT_TRUE(player.Start());
    EXPECT_TRUE(g_app.mediaInfoRefused);
}

// An ID3v2.4 frame holds several artists apart by a NUL: the desktop hears of each, the track
// panel shows the first.
TEST_F(RemotePublishTest, EveryArtistOfAnId3Frame) {
    auto syncsafe = [](std::size_t n) {
        return std::string{static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
                           static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F)};
    };
    const std::string text("\x03Mira Sol\0\xE3\x82\xB5\xE3\x82\xAF\xE3\x83\xA9\0", 19);
    const std::string frame = "TPE1" + syncsafe(text.size()) + std::string(2, '\0') + text;
    const std::string tag = std::string("ID3\x04\0\0", 6) + syncsafe(frame.size()) + frame;
    const auto file = player->test().storage() / "Tracks" / "Foxtrot.mp3";
    std::ofstream(file, std::ios::binary) << tag << std::ifstream(TrackFixture(0)).rdbuf();
    Menu();  // up, and into the folder again to list the new file
    Choose(u"Tracks\t>");
    Choose(u"Foxtrot");
    ASSERT_TRUE(Until([&] { return client->Metadata()["mpris:length"] == "2500000"; }));
    EXPECT_EQ(std::u16string(g_app.tags.artist), u"Mira Sol");
    EXPECT_EQ(client->MetadataStrings("xesam:artist"),
              (std::vector<std::string>{"Mira Sol", "\xE3\x82\xB5\xE3\x82\xAF\xE3\x83\xA9"}));
    EXPECT_EQ(client->Metadata().count("xesam:title"), 0u) << "the tag names no title";
}

// An Opus file's own tags, in any script, reach the desktop: every one of its artists.
TEST_F(RemotePublishTest, AStreamsOwnTagsAndEveryArtist) {
    const std::string arabic = "\xD9\x81\xD9\x8A\xD8\xB1\xD9\x88\xD8\xB2";
    const std::string japanese = "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91";
    const auto fixture =
        TaggedOpusFixture("Duet", {"TITLE=" + japanese, "ARTIST=Mira Sol", "ARTIST=" + arabic,
                                   "ALBUM=\xC3\x8Ele de Caf\xC3\xA9"});
    std::filesystem::copy_file(fixture, player->test().storage() / "Tracks" / "Foxtrot.opus");
    Menu();  // up, and into the folder again to list the new file
    Choose(u"Tracks\t>");
    Choose(u"Foxtrot");
    ASSERT_TRUE(Until([&] { return client->Metadata()["xesam:title"] == japanese; }));
    EXPECT_EQ(std::u16string(g_app.tags.artist), u"Mira Sol");
    EXPECT_EQ(client->MetadataStrings("xesam:artist"),
              (std::vector<std::string>{"Mira Sol", arabic}));
    auto metadata = client->Metadata();
    EXPECT_EQ(metadata["xesam:album"], "\xC3\x8Ele de Caf\xC3\xA9");
    EXPECT_EQ(metadata.count("xesam:genre"), 0u) << "the file names no genre";
}

// A track taken up at the next start is on the bus from the start: paused at its place with
// its metadata, so that the desktop's media widget can play it on.
TEST_F(RemotePublishTest, ATrackTakenUpAtTheStartIsOfferedPaused) {
    Choose(u"Charlie");
    Run(1500);
    EXPECT_EQ(client->Call(kPlayer, "Pause"), "");
    ASSERT_TRUE(Until([&] { return client->String(kPlayer, "PlaybackStatus") == "Paused"; }));
    const int pausedAt = g_app.resumeMs;
    const auto metadata = client->Metadata();
    const std::string record = ReadFile(player->test().config() / "resume");
    ASSERT_FALSE(record.empty());

    // The next start, on the same music, with that record and the bus offered from the first.
    player.reset();
    player = std::make_unique<PlayerDevice>(
        [](device::Options& options) { options.mixRate = kFixtureRate; });
    const auto tracks = player->test().storage() / "Tracks";
    std::filesystem::create_directories(tracks / "Beta.mp3");
    for (int n = 0; n < 5; ++n) {
        std::filesystem::copy_file(TrackFixture(n),
                                   tracks / (std::string(kTrackNames[n]) + ".mp3"));
    }
    std::ofstream(player->test().config() / "resume") << record;
    ASSERT_TRUE(player->Launch());
    Offer();
    ASSERT_TRUE(client->WaitForPlayer(5s));
    ASSERT_TRUE(Until([&] { return client->String(kPlayer, "PlaybackStatus") == "Paused"; }));
    // The same texts and length; the file is the same one, in this run's storage.
    auto taken = client->Metadata();
    auto was = metadata;
    EXPECT_TRUE(taken["xesam:url"].ends_with("/Tracks/Charlie.mp3")) << taken["xesam:url"];
    for (const char* differs : {"mpris:trackid", "xesam:url"}) {
        taken.erase(differs);
        was.erase(differs);
    }
    EXPECT_EQ(taken, was);
    EXPECT_EQ(client->Int64(kPlayer, "Position"), std::int64_t{pausedAt} * 1000);
    EXPECT_EQ(client->Bool(kPlayer, "CanPlay"), true);
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);

    EXPECT_EQ(client->Call(kPlayer, "PlayPause"), "");
    ASSERT_TRUE(Until([&] { return client->String(kPlayer, "PlaybackStatus") == "Playing"; }));
    EXPECT_EQ(OpenTrack(), 2);
    EXPECT_GE(StreamMs(), pausedAt);
    EXPECT_LT(StreamMs(), pausedAt + 500);
}

}  // namespace
}  // namespace gyrola::test
