// Folder search: patterns, order, the names the device can show, and the end of a search.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kernel_test_util.h"
#include "win/kernel.h"
#include "win/registry.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

struct Found {
    std::u16string name;
    bool folder;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << std::string(f.name.begin(), f.name.end()) << (f.folder ? "\\" : "");
}

class FindFileTest : public KernelTest {
  protected:
    // Everything a search returns, in order; empty when FindFirstFileW fails.
    static std::vector<Found> Search(const char16_t* pattern) {
        std::vector<Found> found;
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW(pattern, &data);
        if (search == INVALID_HANDLE_VALUE) return found;
        do {
            found.push_back(
                {data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        } while (FindNextFileW(search, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(search));
        return found;
    }
};

TEST_F(FindFileTest, PatternsMatchIgnoringCase) {
    MakeFile("SONG.MP3");
    MakeFile("b.mp3");
    MakeFile("c.mp3x");
    MakeFile("README");
    MakeFile("notes.txt");
    MakeFolder("Live.mp3");
    MakeFolder("Album");
    const std::vector<Found> all = {{u"Album", true},    {u"b.mp3", false},     {u"c.mp3x", false},
                                    {u"Live.mp3", true}, {u"notes.txt", false}, {u"README", false},
                                    {u"SONG.MP3", false}};
    const std::vector<Found> mp3 = {{u"b.mp3", false}, {u"Live.mp3", true}, {u"SONG.MP3", false}};
    const struct {
        const char16_t* pattern;
        std::vector<Found> expected;
    } cases[] = {
        {u"\\*.*", all},  // also the names without a dot
        {u"\\*", all},
        {u"*.*", all},  // from the root without the leading "\"
        {u"\\*.mp3", mp3},
        {u"\\*.MP3", mp3},
        {u"\\s?ng.mp3", {{u"SONG.MP3", false}}},
        {u"\\readme", {{u"README", false}}},  // a literal name: does it exist?
        {u"\\ALBUM", {{u"Album", true}}},
        {u"\\*.wav", {}},
        {u"\\nothing", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Search(c.pattern), c.expected)
            << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
    }
}

TEST_F(FindFileTest, OrderIsByNameIgnoringCaseThenExactAndRepeats) {
    for (const char* name : {"b", "B", "a", "C", "_x", "\xc3\xa9", "\xc3\x89", "10", "9"}) {
        MakeFile(name);
    }
    const std::vector<Found> expected = {
        {u"10", false}, {u"9", false}, {u"_x", false},     {u"a", false},      {u"B", false},
        {u"b", false},  {u"C", false}, {u"\u00C9", false}, {u"\u00E9", false},
    };
    EXPECT_EQ(Search(u"\\*"), expected);
    EXPECT_EQ(Search(u"\\*"), expected);
}

// Names copied from old systems (Latin-1, say) are not UTF-8: each stray byte lists as a lone
// surrogate, U+DC80 + (byte - 0x80), and turns back into its byte to open the file. Only a
// name with the device's separator in it cannot be shown.
TEST_F(FindFileTest, NamesThatAreNotUtf8ListAndOpen) {
    // Code units that a literal cannot hold.
    auto unit = [](char16_t c) { return std::u16string(1, c); };
    MakeFile("good.mp3");
    MakeFile("bad\xff.mp3", "latin");  // not UTF-8
    MakeFile("half\xc3.mp3");          // a cut sequence
    MakeFile("back\\slash.mp3");       // a separator on the device
    MakeFile("caf\xc3\xa9.mp3");       // fine, and unchanged
    const std::u16string bad = u"bad" + unit(0xDCFF) + u".mp3";
    EXPECT_EQ(Search(u"\\*"), (std::vector<Found>{{bad, false},
                                                  {u"caf\u00e9.mp3", false},
                                                  {u"good.mp3", false},
                                                  {u"half" + unit(0xDCC3) + u".mp3", false}}));

    const std::u16string path = u"\\" + bad;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char text[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, text, sizeof text, &read, nullptr));
    EXPECT_EQ(std::string(text, read), "latin");
    CloseHandle(file);
    // The ANSI form of the name, as the sound library is given it, holds the byte itself.
    char ansi[32] = {};
    EXPECT_GT(WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr),
              0);
    EXPECT_STREQ(ansi, "\\bad\xff.mp3");
    // A lone surrogate that stands for no byte, or bytes that would read as another name, open
    // nothing.
    for (const std::u16string& none :
         {u"\\bad" + unit(0xDC10) + u".mp3", u"\\caf" + unit(0xDCC3) + unit(0xDCA9) + u".mp3"}) {
        EXPECT_EQ(CreateFileW(none.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr),
                  INVALID_HANDLE_VALUE);
    }
}

TEST_F(FindFileTest, FillsAttributesSizesAndTimes) {
    MakeFile("Music/a.mp3", "hello");
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(u"\\Music", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(search);

    search = FindFirstFileW(u"\\Music\\*.mp3", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_EQ(std::u16string(data.cFileName), u"a.mp3");
    FindClose(search);
}

TEST_F(FindFileTest, EndOfSearchAndStaleHandles) {
    MakeFile("a.mp3");
    MakeFile("b.mp3", "1");
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(u"\\*.mp3", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindNextFileW(search, &data));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(FindNextFileW(search, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    }
    EXPECT_FALSE(CloseHandle(search));  // a search is closed with FindClose only
    EXPECT_TRUE(FindClose(search));
    // The last: the objects' tag and slot 1, at a generation never handed out.
    const auto madeUp = reinterpret_cast<HANDLE>(device::TaggedLayout(0x4B).base | 1);
    for (HANDLE bad : {search, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), madeUp}) {
        SetLastError(0);
        EXPECT_FALSE(FindNextFileW(bad, &data));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(FindClose(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    // A new search reuses the slot; the old handle stays dead.
    HANDLE again = FindFirstFileW(u"\\*.mp3", &data);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_NE(again, search);
    EXPECT_FALSE(FindNextFileW(search, &data));
    EXPECT_TRUE(FindClose(again));
    EXPECT_EQ(kernel().objects.LiveCount(), 0u);
}

TEST_F(FindFileTest, FailedSearchesSayWhy) {
    MakeFile("a.mp3");
    MakeFolder("Empty");
    const struct {
        const char16_t* pattern;
        DWORD error;
    } cases[] = {
        {u"\\Empty\\*.*", ERROR_FILE_NOT_FOUND}, {u"\\*.wav", ERROR_FILE_NOT_FOUND},
        {u"\\Empty\\", ERROR_FILE_NOT_FOUND},  // no name to look for
        {u"\\Nope\\*.*", ERROR_PATH_NOT_FOUND},  {u"\\a.mp3\\*.*", ERROR_PATH_NOT_FOUND},
        {u"\\..\\*.*", ERROR_PATH_NOT_FOUND},    {u"\\Empty\\..\\..\\*.*", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAW data;
        SetLastError(0);
        EXPECT_EQ(FindFirstFileW(c.pattern, &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(kernel().objects.LiveCount(), 0u);
}

TEST_F(FindFileTest, UnreadableFolderSearchesLikeAnEmptyOne) {
    const fs::path locked = MakeFolder("Locked");
    MakeFile("Locked/a.mp3");
    fs::permissions(storage(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(locked, fs::perms::none);
    const auto search = [] {
        WIN32_FIND_DATAW data;
        const bool failed = FindFirstFileW(u"\\Locked\\*.*", &data) == INVALID_HANDLE_VALUE;
        return failed && GetLastError() == ERROR_FILE_NOT_FOUND;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(search());
    } else {
        // Root reads every folder: the search runs in a child that is another user.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(setuid(65534) == 0 && search() ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(FindFileTest, ParentPathFromTheRegistryFindsNothing) {
    // A settings value is outside input: a stored folder of "\..\" must not list the host.
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, 0, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const char16_t stored[] = u"\\..\\..\\";
    RegSetValueExW(key, u"LastPld", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored),
                   sizeof stored);
    WCHAR folder[MAX_PATH] = {};
    DWORD size = sizeof folder;
    ASSERT_EQ(
        RegQueryValueExW(key, u"LastPld", nullptr, nullptr, reinterpret_cast<BYTE*>(folder), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    std::u16string pattern = std::u16string(folder) + u"*.*";
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(pattern.c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// The user's own links are listed wherever they lead (music on another disk); one that leads
// nowhere is not.
TEST_F(FindFileTest, LinksAreListedWhereverTheyLeadButNotWhenTheyLeadNowhere) {
    TempDir outside;
    std::ofstream(outside.path() / "b.mp3") << "b";
    MakeFile("Music/a.mp3");
    fs::create_directory_symlink(outside.path(), storage() / "Out");
    fs::create_directory_symlink("Music", storage() / "In");
    fs::create_symlink("nowhere", storage() / "Dangling");
    fs::create_symlink("Loop", storage() / "Loop");
    EXPECT_EQ(Search(u"\\*"),
              (std::vector<Found>{{u"In", true}, {u"Music", true}, {u"Out", true}}));
    EXPECT_EQ(Search(u"\\In\\*"), (std::vector<Found>{{u"a.mp3", false}}));
    EXPECT_EQ(Search(u"\\Out\\*"), (std::vector<Found>{{u"b.mp3", false}}));
}

TEST_F(FindFileTest, EntriesRemovedDuringASearchAreSkipped) {
    MakeFile("a.mp3");
    const fs::path b = MakeFile("b.mp3");
    MakeFile("c.mp3");
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(u"\\*.mp3", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    fs::remove(b);
    ASSERT_TRUE(FindNextFileW(search, &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"c.mp3");
    EXPECT_FALSE(FindNextFileW(search, &data));
    FindClose(search);
}

}  // namespace
}  // namespace gyrola::test
