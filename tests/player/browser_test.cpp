// The folder browser on a temporary storage tree: listing, entering, going up, choosing a file.
#include <gtest/gtest.h>

#include <fstream>

#include "nav/browser.h"
#include "nav/views.h"
#include "nav_helpers.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

const std::u16string kLongName = u"A folder whose name is far too long for the list";

class BrowserTest : public NavTest {
  protected:
    void SetUp() override {
        const fs::path root = player.test().storage();
        for (const char* folder :
             {"Live", "x.mp3", "Music/Album", "Empty", "Genres/Rock", "Genres/Rock Classics"}) {
            fs::create_directories(root / folder);
        }
        fs::create_directories(root / std::string(kLongName.begin(), kLongName.end()));
        for (const char* file : {"SONG.MP3", "notes.txt", "Music/Album/Track 01.mp3"}) {
            std::ofstream(root / file) << "not really audio";
        }
        // The one file chosen here plays: one that cannot is passed over and shows nothing.
        fs::copy_file(fs::path(GYROLA_SOURCE_DIR) / "demo/Harbour Lights/01 Morning Tide.mp3",
                      root / "Live.mp3");
        ASSERT_TRUE(player.Start());
        Choose(u"Explore\t>");
    }
    // The list text of the shortened long folder.
    std::u16string LongEntry() {
        for (const auto& text : ListTexts()) {
            if (text.rfind(u"A folder", 0) == 0) return text;
        }
        return {};
    }
};

TEST_F(BrowserTest, RootListsFoldersAndMp3FilesInOneSortedRun) {
    EXPECT_EQ(Title(), u"Explore");
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\");
    EXPECT_EQ(ListSelection(), 0);
    const auto texts = ListTexts();
    const std::vector<std::u16string> rest(texts.begin() + 1, texts.end());
    EXPECT_EQ(rest, (std::vector<std::u16string>{u"Empty\t>", u"Genres\t>", u"Live", u"Live\t>",
                                                 u"Music\t>", u"SONG", u"x.mp3\t>"}));
    // The long folder's text is shortened to the room the marker leaves.
    const std::u16string shortened = LongEntry();
    EXPECT_EQ(shortened.substr(shortened.size() - 5), u"...\t>");
}

TEST_F(BrowserTest, ItemDataCarriesEachPassIndex) {
    // The enumeration the browser counts in, as the device returns it.
    auto indexIn = [](const char16_t* pattern, const std::u16string& name) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(pattern, &found);
        int index = 0;
        do {
            if (name == found.cFileName) break;
            ++index;
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return index;
    };
    auto data = [](int entry) {
        return static_cast<ListItemData>(SendMessageW(Lcd(IDC_LIST), LB_GETITEMDATA, entry, 0));
    };
    EXPECT_EQ(data(IndexOf(u"x.mp3\t>")), MakeListItemData(indexIn(u"\\*.*", u"x.mp3"), true));
    EXPECT_EQ(data(IndexOf(u"Live\t>")), MakeListItemData(indexIn(u"\\*.*", u"Live"), true));
    EXPECT_EQ(data(IndexOf(u"SONG")), MakeListItemData(indexIn(u"\\*.mp3", u"SONG.MP3"), false));
    EXPECT_EQ(data(IndexOf(u"Live")), MakeListItemData(indexIn(u"\\*.mp3", u"Live.mp3"), false));
    // The folder x.mp3 is counted by the second pass too: some file index lies beyond it.
    EXPECT_GT(indexIn(u"\\*.mp3", u"x.mp3"), indexIn(u"\\*.mp3", u"SONG.MP3"));
}

TEST_F(BrowserTest, EnteringAndLeavingFoldersSelectsTheFolderLeft) {
    Choose(u"Music\t>");
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\Music\\");
    EXPECT_EQ(Title(), u"Music");
    EXPECT_EQ(ListTexts(), std::vector<std::u16string>{u"Album\t>"});
    Choose(u"Album\t>");
    EXPECT_EQ(ListTexts(), std::vector<std::u16string>{u"Track 01"});
    Menu();
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\Music\\");
    EXPECT_EQ(Title(), u"Music");
    EXPECT_EQ(ListText(ListSelection()), u"Album\t>");
    Menu();
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\");
    EXPECT_EQ(Title(), u"Explore");
    EXPECT_EQ(ListText(ListSelection()), u"Music\t>");
    Menu();
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);
    EXPECT_EQ(ListText(ListSelection()), u"Explore\t>");
}

TEST_F(BrowserTest, ShortenedFolderIsEnteredByItsFullNameAndFoundOnTheWayUp) {
    const std::u16string shortened = LongEntry();
    Choose(shortened);
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\" + kLongName + u"\\");
    Menu();
    EXPECT_EQ(ListText(ListSelection()), shortened);
}

TEST_F(BrowserTest, AShortenedNameIsNotOpenedWhenTheFolderChangedUnderTheListing) {
    // A folder added in front of the long one moves it one place on in the enumeration: its
    // index now names another entry, which must not be opened in its stead.
    fs::create_directories(player.test().storage() / "0 new");
    const std::u16string shortened = LongEntry();
    Choose(shortened);
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\");
    EXPECT_EQ(Title(), u"Explore");
    EXPECT_EQ(ListText(0), u"0 new\t>") << "the folder is listed again as it is now";
    EXPECT_EQ(ListSelection(), LB_ERR);
    // Chosen again from the new listing, it opens by its full name.
    Choose(LongEntry());
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\" + kLongName + u"\\");
}

TEST_F(BrowserTest, EmptyFolderHasNoSelectionAndMenuSelectsItAgain) {
    Choose(u"Empty\t>");
    EXPECT_TRUE(ListTexts().empty());
    EXPECT_EQ(ListSelection(), LB_ERR);
    Center();  // nothing to choose
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\Empty\\");
    Menu();
    EXPECT_EQ(ListText(ListSelection()), u"Empty\t>");
}

TEST_F(BrowserTest, SelectStringSearchesFromTheSecondEntry) {
    Choose(u"Genres\t>");
    ASSERT_EQ(ListTexts(), (std::vector<std::u16string>{u"Rock\t>", u"Rock Classics\t>"}));
    Choose(u"Rock\t>");
    Menu();
    // "Rock" was entry 0, but the search starts after it and "Rock Classics" begins with it.
    EXPECT_EQ(ListSelection(), 1);
}

TEST_F(BrowserTest, ChoosingAFileShowsNowPlayingAndMenuReturnsToIt) {
    Choose(u"Live");
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    EXPECT_EQ(g_app.listMode, LIST_BROWSER);
    EXPECT_EQ(std::u16string(g_app.lastFolder), u"\\");
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\Live\\");
    EXPECT_EQ(Title(), u"Playing");
    Menu();
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\");
    EXPECT_EQ(Title(), u"Explore");
    EXPECT_EQ(ListText(ListSelection()), u"Live");  // the file, not the folder of that name
}

TEST_F(BrowserTest, FolderWhosePatternWouldNotFitIsNotListed) {
    const fs::path root = player.test().storage();
    const std::u16string deep(200, u'd');
    const std::u16string tooLong(60, u'e');
    fs::create_directories(root / std::string(deep.begin(), deep.end()) /
                           std::string(tooLong.begin(), tooLong.end()));
    fs::create_directories(root / std::string(deep.begin(), deep.end()) / "ok");
    ListFolder(Lcd(IDC_LIST), g_app.browsePath);
    player.Pump();
    // Enter the deep folder: its sub-folder of 60 characters would make a pattern of more than
    // 259 characters, so only "ok" is listed.
    std::u16string deepEntry;
    for (const auto& text : ListTexts()) {
        if (text.rfind(u"ddd", 0) == 0) deepEntry = text;
    }
    ASSERT_FALSE(deepEntry.empty());
    Choose(deepEntry);
    EXPECT_EQ(std::u16string(g_app.browsePath), u"\\" + deep + u"\\");
    EXPECT_EQ(ListTexts(), std::vector<std::u16string>{u"ok\t>"});
}

TEST(KeepAfterLastTest, KeepsWhatFollowsTheLastSeparator) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    for (const Case& c : {Case{u"\\Music\\Album", u"Album"}, Case{u"\\Music", u"Music"},
                          Case{u"abc", u"bc"}, Case{u"", u""}, Case{u"\\", u""}}) {
        WCHAR text[PATH_CAPACITY];
        StringCchCopyW(text, PATH_CAPACITY, c.text.c_str());
        KeepAfterLast(text, u'\\');
        EXPECT_EQ(std::u16string(text), c.expected);
    }
}

}  // namespace
}  // namespace gyrola::test
