// Music files of every format in one folder: the browser's list and its enumeration indices, the
// queue over them plain and shuffled, and the same folder with the handheld's MPEG-only library.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "nav_helpers.h"
#include "playback/queue.h"
#include "playback_fixtures.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

const std::u16string kLongStart = u"Zed is a name";

// The folder's entries in the device's order (folders marked "/"): a.mp3, B.FLAC, cover.jpg,
// Live.mp3/, Moon.ogg, n.oga, notes.txt, Song.mp3.txt, x.flac/, y.M4A and the long .opus file.
// Its music entries: a.mp3, B.FLAC, Live.mp3/, Moon.ogg, n.oga, x.flac/, y.M4A and the .opus.
void FillMixedFolder(const fs::path& folder) {
    fs::create_directories(folder / "Live.mp3");
    fs::create_directories(folder / "x.flac");
    // Each file is MPEG audio whatever its name says: the library opens it by its content.
    // Each track's length (2 s for Alpha .. 6 s for Echo, 90 s for the marks) tells it apart.
    const std::pair<const char*, fs::path> tracks[] = {
        {"a.mp3", TrackFixture(0)},
        {"B.FLAC", TrackFixture(1)},
        {"Moon.ogg", TrackFixture(2)},
        {"n.oga", TrackFixture(3)},
        {"y.M4A", TrackFixture(4)},
        {"Zed is a name far too long for one row of the list.opus", MarksFixture()},
    };
    for (const auto& [name, fixture] : tracks) fs::copy_file(fixture, folder / name);
    for (const char* other : {"cover.jpg", "notes.txt", "Song.mp3.txt"}) {
        std::ofstream(folder / other) << "not music";
    }
}

ListItemData DataOf(const std::u16string& text) {
    return static_cast<ListItemData>(
        SendMessageW(Lcd(IDC_LIST), LB_GETITEMDATA, static_cast<WPARAM>(IndexOf(text)), 0));
}

std::u16string LongEntry() {
    for (const auto& text : ListTexts()) {
        if (text.rfind(kLongStart, 0) == 0) return text;
    }
    return {};
}

std::vector<int> QueueOrder() {
    return {g_app.queueOrder, g_app.queueOrder + g_app.queueCount};
}

class MusicFilesTest : public ::testing::Test {
  protected:
    // Starts the player on the mixed folder, with every format or MPEG audio only, and opens it.
    void Boot(bool onlyMp3) {
        player = std::make_unique<PlayerDevice>([&](device::Options& options) {
            options.onlyMp3 = onlyMp3;
            options.mixRate = kFixtureRate;
        });
        FillMixedFolder(player->test().storage() / "Mixed");
        ASSERT_TRUE(player->Start());
        Choose(u"Explore\t>");
        Choose(u"Mixed\t>");
    }
    void Choose(const std::u16string& text) { test::Choose(*player, text); }
    void Menu() { test::Menu(*player); }

    std::unique_ptr<PlayerDevice> player;
};

TEST_F(MusicFilesTest, EveryFormatIsListedWithoutItsExtensionAndIndexedInTheMusicSearch) {
    Boot(false);
    const std::u16string longEntry = LongEntry();
    ASSERT_EQ(longEntry.substr(longEntry.size() - 3), u"...") << "shortened to its row";
    EXPECT_EQ(ListTexts(), (std::vector<std::u16string>{u"a", u"B", u"Live.mp3\t>", u"Moon", u"n",
                                                        u"x.flac\t>", u"y", longEntry}));
    // A file's index counts the music entries before it, the folders named so among them; a
    // folder's counts every entry.
    const std::pair<std::u16string, ListItemData> expected[] = {
        {u"a", MakeListItemData(0, false)},          {u"B", MakeListItemData(1, false)},
        {u"Live.mp3\t>", MakeListItemData(3, true)}, {u"Moon", MakeListItemData(3, false)},
        {u"n", MakeListItemData(4, false)},          {u"x.flac\t>", MakeListItemData(8, true)},
        {u"y", MakeListItemData(6, false)},          {longEntry, MakeListItemData(7, false)},
    };
    for (const auto& [text, data] : expected) {
        EXPECT_EQ(DataOf(text), data) << std::string(text.begin(), text.end());
    }
}

TEST_F(MusicFilesTest, TheQueueHoldsEveryMusicFileInListOrderAndComesBackToTheChosenOne) {
    Boot(false);
    Choose(u"B");
    EXPECT_EQ(QueueOrder(), (std::vector<int>{0, 1, 3, 4, 6, 7}));
    EXPECT_EQ(g_app.queuePos, 1);
    std::vector<int> lengths{g_app.trackLengthSec};
    for (int i = 0; i < 4; ++i) {
        NextTrack();
        lengths.push_back(g_app.trackLengthSec);
    }
    EXPECT_EQ(lengths, (std::vector<int>{3, 4, 5, 6, 90}));
    // Going up from the now-playing screen selects the file chosen, by its name less ".FLAC".
    Menu();
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(ListText(ListSelection()), u"B");
}

TEST_F(MusicFilesTest, AShortenedNameOfAnyFormatPlaysItsFile) {
    Boot(false);
    Choose(LongEntry());
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    EXPECT_EQ(g_app.trackLengthSec, 90);
    EXPECT_EQ(QueueOrder()[static_cast<size_t>(g_app.queuePos)], 7);
}

TEST_F(MusicFilesTest, TheShuffledQueueStartsWithTheChosenFileAndPlaysEachMusicFileOnce) {
    Boot(false);
    g_app.shuffle = TRUE;
    Choose(u"n");
    ASSERT_EQ(g_app.queueCount, 6) << "the folders named like music never enter the queue";
    EXPECT_EQ(g_app.queueOrder[0], 4);
    std::vector<int> sorted = QueueOrder();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 3, 4, 6, 7}));
    std::vector<int> lengths{g_app.trackLengthSec};
    for (int i = 1; i < 6; ++i) {
        NextTrack();
        lengths.push_back(g_app.trackLengthSec);
    }
    EXPECT_EQ(lengths[0], 5);
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(lengths, (std::vector<int>{2, 3, 4, 5, 6, 90}));
}

TEST_F(MusicFilesTest, TheMpegOnlyLibraryListsAndQueuesTheMp3FilesAlone) {
    Boot(true);
    // As the handheld listed it: its one MP3 file, each index in the search of "*.mp3".
    EXPECT_EQ(ListTexts(), (std::vector<std::u16string>{u"a", u"Live.mp3\t>", u"x.flac\t>"}));
    EXPECT_EQ(DataOf(u"a"), MakeListItemData(0, false));
    EXPECT_EQ(DataOf(u"Live.mp3\t>"), MakeListItemData(3, true));
    EXPECT_EQ(DataOf(u"x.flac\t>"), MakeListItemData(8, true));
    g_app.shuffle = TRUE;
    Choose(u"a");
    EXPECT_EQ(QueueOrder(), std::vector<int>{0});
    EXPECT_EQ(g_app.trackLengthSec, 2);
}

}  // namespace
}  // namespace gyrola::test
