// Damaged, mislabelled and vanishing files through the real player: none crashes or hangs it.
// A file that cannot be opened, or is gone before its turn, is passed over with no message as if
// it had ended at once; a tag too big for its file or carrying a large picture still shows its
// texts; a file cut while it plays is reopened at the next tick, or passed over when nothing of
// it is left; one removed or replaced while it plays plays to its end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "playback/id3.h"
#include "playback_helpers.h"
#include "tools/audio/wav.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bravo's own audio (3.5 s) after `tag`.
Bytes WithAudio(const std::vector<std::uint8_t>& tag) {
    Bytes bytes(tag.begin(), tag.end());
    const Bytes audio = ReadBytes(TrackFixture(1));
    bytes.insert(bytes.end(), audio.begin(), audio.end());
    return bytes;
}

// An ID3v2.3 tag whose header claims 256 MB (the largest syncsafe size) around one title frame.
std::vector<std::uint8_t> HugeClaimTag() {
    using namespace std::string_literals;
    const std::string tag = "ID3\x03\0\0\x7F\x7F\x7F\x7F"s + "TIT2\0\0\0\x05\0\0\0Huge"s;
    return {tag.begin(), tag.end()};
}

// The folder "\Bad\" holds Alpha and Charlie, good, and Bravo as `make` writes it; the player
// shows the folder.
class BadFileTest : public PlaybackTest {
  protected:
    void SetUp() override {}

    void BootWith(const std::function<void(const fs::path&)>& make) {
        player = std::make_unique<PlayerDevice>();
        const fs::path bad = player->test().storage() / "Bad";
        fs::create_directories(bad);
        fs::copy_file(TrackFixture(0), bad / "Alpha.mp3");
        fs::copy_file(TrackFixture(2), bad / "Charlie.mp3");
        make(bad / "Bravo.mp3");
        ASSERT_TRUE(player->Start());
        Choose(u"Explore\t>");
        Choose(u"Bad\t>");
    }

    void Forward() { player->Tap(g_app.rcForward); }
};

struct Unopenable {
    const char* what;
    std::function<void(const fs::path&)> make;
};

// The main menu is back, as at the end of a queue, and nothing plays.
void ExpectQueueOver() {
    EXPECT_FALSE(g_app.streamOpen);
    EXPECT_EQ(g_app.queueCount, 0);
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);
}

TEST_F(BadFileTest, AFileThatCannotBeOpenedIsPassedOverWithNoMessage) {
    const Unopenable cases[] = {
        {"0 bytes", [](const fs::path& p) { WriteBytes(p, {}); }},
        {"shorter than one frame",
         [](const fs::path& p) {
             Bytes head = ReadBytes(TrackFixture(1));
             head.resize(100);
             WriteBytes(p, head);
         }},
        {"text",
         [](const fs::path& p) {
             const std::string text = "These are the words of a song, not its sound.\n";
             WriteBytes(p, Bytes(text.begin(), text.end()));
         }},
        {"a WAV",
         [](const fs::path& p) {
             fixtures::Pcm pcm{kFixtureRate, 1, std::vector<std::int16_t>(kFixtureRate)};
             for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
                 pcm.samples[i] =
                     static_cast<std::int16_t>(12000 * std::sin(0.1 * static_cast<double>(i)));
             }
             fixtures::WriteWav(p, pcm);
         }},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"unreadable",
         [](const fs::path& p) {
             WriteBytes(p, ReadBytes(TrackFixture(1)));
             fs::permissions(p, fs::perms::none);
         }},
    };
    for (const Unopenable& bad : cases) {
        SCOPED_TRACE(bad.what);
        // Permissions do not stop the superuser: the case is run by other users only.
        if (std::string(bad.what) == "unreadable" && geteuid() == 0) continue;
        BootWith(bad.make);
        testing::internal::CaptureStderr();
        // Alpha plays to its end and Charlie follows at once.
        Choose(u"Alpha");
        Run(2600);
        EXPECT_EQ(OpenTrack(), 2);
        EXPECT_EQ(g_app.queuePos, 2);
        EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
        Run(5000);
        ExpectQueueOver();

        // Chosen in the list, it is passed over the same way.
        Choose(u"Explore\t>");
        Choose(u"Bad\t>");
        Choose(u"Bravo");
        EXPECT_EQ(OpenTrack(), 2);
        EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no message";
        player.reset();
    }
}

// A folder of three entries, 'g' a good track (its number told by its length) and 'b' an empty
// file, under a repeat mode: which tracks play, in order, from the chosen one on.
struct PassCase {
    const char* layout;
    RepeatMode mode;
    int chosen;
    std::vector<int> plays;  // the open tracks in turn, the first 4 at most
    bool over;  // the queue stopped with the main menu or, chosen in the list, the list
};

class PassOverTest : public PlaybackTest {
  protected:
    void SetUp() override {}

    void BootWith(const std::string& layout) {
        player = std::make_unique<PlayerDevice>();
        const fs::path dir = player->test().storage() / "Mixed";
        fs::create_directories(dir);
        for (std::size_t n = 0; n < layout.size(); ++n) {
            const fs::path file = dir / (std::string(kTrackNames[n]) + ".mp3");
            if (layout[n] == 'g') {
                fs::copy_file(TrackFixture(static_cast<int>(n)), file);
            } else {
                WriteBytes(file, {});
            }
        }
        ASSERT_TRUE(player->Start());
        Choose(u"Explore\t>");
        Choose(u"Mixed\t>");
    }

    void Back() { player->Tap(g_app.rcBack); }

    // The tracks that start, in turn, up to `most` of them or until the queue stops.
    std::vector<int> Plays(std::size_t most) {
        std::vector<int> plays;
        FSOUND_STREAM* last = nullptr;
        int lastMs = 0;
        for (int ms = 0; ms < 30000 && plays.size() < most && g_app.streamOpen; ms += 100) {
            // A new stream, or the same one back at its start (REPEAT_ONE), is a new play.
            if (g_app.stream != last || StreamMs() < lastMs) plays.push_back(OpenTrack());
            last = g_app.stream;
            lastMs = StreamMs();
            Run(100);
        }
        return plays;
    }
};

TEST_F(PassOverTest, ASkipFollowsTheRepeatModeAndStopsAfterOnePass) {
    const std::u16string names[] = {u"Alpha", u"Bravo", u"Charlie"};
    const PassCase cases[] = {
        {"gbg", REPEAT_OFF, 0, {0, 2}, true},
        {"ggb", REPEAT_OFF, 1, {1}, true},
        {"ggb", REPEAT_ALL, 1, {1, 0, 1, 0}, false},
        {"gbg", REPEAT_ONE, 1, {2, 2, 2, 2}, false},  // a skip is no replay
        {"ggb", REPEAT_ONE, 2, {}, true},
        {"bbb", REPEAT_ALL, 1, {}, true},
        {"bbb", REPEAT_OFF, 0, {}, true},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " mode " << c.mode << " from " << c.chosen);
        BootWith(c.layout);
        g_app.repeatMode = c.mode;
        Choose(names[c.chosen]);
        const bool listed = !g_app.streamOpen;
        EXPECT_EQ(Plays(4), c.plays);
        if (c.over) {
            EXPECT_FALSE(g_app.streamOpen);
            EXPECT_EQ(g_app.queueCount, 0);
            EXPECT_EQ(g_app.viewState, VIEW_LIST);
            // Chosen with nothing to play, the folder's list stays; after a track, the menu.
            EXPECT_EQ(g_app.listMode, listed ? LIST_BROWSER : LIST_MAIN_MENU);
        }
        player.reset();
    }
}

TEST_F(PassOverTest, BackOntoAnEntryThatCannotPlayMovesOnFromIt) {
    BootWith("bgg");
    Choose(u"Bravo");
    Run(500);
    Back();  // within the first second: the entry before, which cannot play
    EXPECT_EQ(OpenTrack(), 1);
    EXPECT_EQ(g_app.queuePos, 1);
    EXPECT_LT(StreamMs(), 200) << "Bravo again from its start";
}

TEST_F(BadFileTest, AQueuedFileRemovedBeforeItsTurnIsPassedOver) {
    BootWith([](const fs::path& p) { fs::copy_file(TrackFixture(1), p); });
    Choose(u"Bravo");
    // Charlie is gone: the index after Bravo's names no file.
    fs::remove(player->test().storage() / "Bad" / "Charlie.mp3");
    Run(4000);
    ExpectQueueOver();
}

TEST_F(BadFileTest, TagsTooBigForTheirFileOrWithALargePictureStillReadTheirTexts) {
    struct Tagged {
        const char* what;
        std::vector<std::uint8_t> tag;
        std::u16string title;
        bool plays;  // the sound library finds the audio after the tag
    } cases[] = {
        // The library skips what the tag claims and finds no audio after it.
        {"a tag that claims 256 MB", HugeClaimTag(), u"Huge", false},
        {"a 2 MB picture", fixtures::Id3v23Tag({.title = "Pictured"}, 2 << 20), u"Pictured", true},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        BootWith([&](const fs::path& p) { WriteBytes(p, WithAudio(bad.tag)); });
        TrackTags tags{};
        ReadId3Tags(u"\\Bad\\Bravo.mp3", &tags);
        EXPECT_EQ(std::u16string(tags.title), bad.title);
        Choose(u"Bravo");
        if (bad.plays) {
            EXPECT_EQ(std::u16string(g_app.tags.title), bad.title);
            EXPECT_EQ(OpenTrack(), 1) << "Bravo's whole length";
            Run(4000);
            EXPECT_EQ(OpenTrack(), 2) << "played to its end, then Charlie";
        } else {
            EXPECT_EQ(OpenTrack(), 2) << "passed over for Charlie";
        }
        player.reset();
    }
}

// 6.5 s with no header frame that states the length, so a cut file tells its new length.
fs::path NoLengthHeaderFixture() {
    return PlaybackFixture("NoHeader.mp3", [](const fs::path& path) {
        fixtures::MakeMp3(path, {.rate = kFixtureRate,
                                 .channels = 1,
                                 .frames = kFixtureRate * 13 / 2,
                                 .lameArgs = {"-b", "64", "--cbr", "-t"}});
    });
}

TEST_F(BadFileTest, AFileCutWhileItPlaysIsReopenedWithinItsNewLength) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        BootWith([](const fs::path& p) { fs::copy_file(NoLengthHeaderFixture(), p); });
        Choose(u"Bravo");
        Run(4300);
        ASSERT_EQ(g_app.positionSec, 4) << "the tick keeps the position";
        if (paused) TogglePause();
        Menu();  // the list shows: the tick no longer refreshes the position from the stream
        ASSERT_EQ(g_app.viewState, VIEW_LIST);
        FSOUND_STREAM* cut = g_app.stream;
        const fs::path file = player->test().storage() / "Bad" / "Bravo.mp3";
        fs::resize_file(file, fs::file_size(file) * 2 / 5);  // about 2.6 s are left

        Run(1000);  // the next tick notices, beeps and reopens
        EXPECT_TRUE(g_app.streamOpen);
        EXPECT_NE(g_app.stream, cut);
        EXPECT_EQ(static_cast<bool>(g_app.paused), paused);
        EXPECT_EQ(g_app.trackLengthSec, 2);
        EXPECT_LE(g_app.positionSec, g_app.trackLengthSec);
        EXPECT_LE(g_app.resumeMs, FSOUND_Stream_GetLengthMs(g_app.stream));
        if (paused) TogglePause();
        Run(4000);
        EXPECT_EQ(OpenTrack(), 2) << "what is left ends, and Charlie follows";
        player.reset();
    }
}

// An open file plays to its end when it is removed or replaced under the player (a tag
// editor's rename, a sync tool), as in every player: nothing else plays under its title.
TEST_F(BadFileTest, AFileRemovedOrReplacedWhileItPlaysPlaysToItsEnd) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        BootWith([](const fs::path& p) { fs::copy_file(TrackFixture(1), p); });
        Choose(u"Charlie");  // the last entry
        Run(1500);
        FSOUND_STREAM* playing = g_app.stream;
        const fs::path file = player->test().storage() / "Bad" / "Charlie.mp3";
        const fs::path other = player->test().storage() / "other.mp3";
        fs::copy_file(TrackFixture(0), other);
        if (replaced) {
            fs::rename(other, file);
        } else {
            fs::remove(file);
        }
        Run(1500);
        EXPECT_EQ(g_app.stream, playing) << "it plays on";
        EXPECT_GE(FSOUND_Stream_GetTime(g_app.stream), 2500);
        Run(5000);
        ExpectQueueOver();  // it ended, and with it the queue
        player.reset();
    }
}

// A playing file cut to nothing cannot be opened again: it is passed over as a file that
// cannot play is, and the next one plays, rather than a silent screen that says "Playing".
TEST_F(BadFileTest, AFileCutToNothingWhileItPlaysIsPassedOver) {
    BootWith([](const fs::path& p) { fs::copy_file(TrackFixture(1), p); });
    Choose(u"Alpha");
    Run(1500);
    fs::resize_file(player->test().storage() / "Bad" / "Alpha.mp3", 0);
    Run(1000);  // the next tick notices, and the reopen fails
    EXPECT_TRUE(g_app.streamOpen);
    EXPECT_EQ(OpenTrack(), 1) << "Bravo plays";
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    Run(500);
    EXPECT_GT(FSOUND_Stream_GetTime(g_app.stream), 0);
}

}  // namespace
}  // namespace gyrola::test
