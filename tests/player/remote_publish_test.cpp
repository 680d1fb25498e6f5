// What the player plays reaches the desktop's media controls: the device's service on a test's
// own session bus answers from the copy the player hands it after every message, and the
// player's commands come back through it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/input.h"
#include "host/mpris/media_service.h"
#include "playback_helpers.h"
#include "support/mpris_client.h"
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
        // The device offers media controls on the test's bus, as a desktop's device does on
        // the session bus. The start-up found none and stopped publishing: it starts again.
        device::MediaCommands commands{
            [](short command) { device::input::AppCommand(command, FAPPCOMMAND_OEM); },
            device::input::MediaCommand};
        player->device().media = std::make_unique<device::MediaService>(
            std::move(commands), [&clock = player->device().clock] { return clock.Now(); },
            bus->address());
        g_app.mediaInfoRefused = FALSE;
        client.emplace(bus->address());
        ASSERT_TRUE(client->WaitForPlayer(5s));
        ASSERT_TRUE(client->Listen());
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
    EXPECT_EQ(metadata["xesam:title"], "Unknown");  // the fixture has no tag
    EXPECT_EQ(metadata["xesam:artist"], "Unknown");
    EXPECT_EQ(metadata["xesam:album"], "Unknown");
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

}  // namespace
}  // namespace gyrola::test
