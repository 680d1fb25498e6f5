// The settings store: the key, the values' types and sizes, defaults, numbers out of range,
// and a quit that is found again at the next start.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/kernel_state.h"
#include "nav_helpers.h"
#include "player_device.h"
#include "support/read_file.h"

namespace gyrola::test {
namespace {

// Runs the settings code against a device whose registry ends up in a file, and compares three
// views of the same settings: the fields of g_app, the raw registry values and the saved text.
// Store and Query go to the registry directly, so values can be planted that a save would not
// write, and a save can be checked without relying on the load. g_app is shared by everything
// here, so tests give it telling values before they load. The fixture's player is built but not
// started; the restart test starts two, one after the other, on the same folders.
constexpr LPCWSTR KEY = u"Software\\Quillmere\\Gyrola";

// Opens the key and never creates it, so that asking the question cannot change the answer.
bool KeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KEY, 0, 0, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Stores a value as an outside program would, straight through the registry.
void Store(LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // Creating a key that already exists opens it, so this works both before the first load and
    // between two loads.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    // The size is in bytes and goes in as given, which lets tests store numbers that are too short
    // or too wide and text without a terminator.
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    RegCloseKey(key);
}

void StoreNumber(LPCWSTR name, DWORD value) {
    Store(name, REG_DWORD, &value, sizeof value);
}

struct Stored {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Gives back the exact type and bytes. A missing key or value comes back with no data; so would a
// value over 1024 bytes, as it does not fit the buffer.
Stored Query(LPCWSTR name) {
    Stored stored;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KEY, 0, 0, &key) != ERROR_SUCCESS) return stored;
    stored.data.resize(1024);
    DWORD size = static_cast<DWORD>(stored.data.size());
    if (RegQueryValueExW(key, name, nullptr, &stored.type, stored.data.data(), &size) !=
        ERROR_SUCCESS) {
        // After a failed read the size does not count bytes received; without this, the 1024 zeros
        // of the buffer could pass for data.
        size = 0;
    }
    stored.data.resize(size);
    RegCloseKey(key);
    return stored;
}

class SettingsTest : public ::testing::Test {
  protected:
    std::string RegistryFile() { return ReadFile(player.test().config() / "registry.reg"); }

    // The test framework builds a new fixture for each test, so each begins with a player of its
    // own.
    PlayerDevice player;
};

TEST_F(SettingsTest, AFirstLoadCreatesTheKeyAndTakesTheDefaults) {
    // Every field starts away from its default, so the checks below hold only if the load writes
    // all of them.
    g_app.volume = 7;
    g_app.shuffle = TRUE;
    g_app.repeatMode = REPEAT_ALL;
    g_app.backLight = 3;
    g_app.skin = SKIN_CLASSIC;
    StringCchCopyW(g_app.lastFolder, PATH_CAPACITY, u"\\Old\\");
    ASSERT_FALSE(KeyExists());

    LoadSettings();

    EXPECT_TRUE(KeyExists());
    EXPECT_NE(RegistryFile().find("[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]"),
              std::string::npos)
        << RegistryFile();
    EXPECT_EQ(g_app.volume, 50);
    EXPECT_EQ(g_app.shuffle, FALSE);
    EXPECT_EQ(g_app.repeatMode, REPEAT_OFF);
    EXPECT_EQ(g_app.backLight, 0);
    EXPECT_EQ(g_app.skin, SKIN_PLASTIC);
    EXPECT_EQ(g_app.lastFolder[0], u'\0');
    // Loading writes no value: the values come only from a quit.
    EXPECT_TRUE(Query(u"Volume").data.empty());
}

TEST_F(SettingsTest, SavedValuesKeepTheirTypesAndSizesAndLoadAgain) {
    g_app.volume = 70;
    g_app.shuffle = TRUE;
    g_app.repeatMode = REPEAT_ALL;
    g_app.backLight = 0;
    g_app.skin = SKIN_CLASSIC;
    StringCchCopyW(g_app.lastFolder, PATH_CAPACITY, u"\\Music\\Albums\\");  // 14 characters

    SaveSettings();

    struct Case {
        LPCWSTR name;
        DWORD type;
        std::size_t size;
        std::string line;  // as it stands in registry.reg
    };
    // Volume 70 is 0x46. The folder's 14 characters and the terminator make 15 units of 2 bytes,
    // so 30 bytes, and the file's text doubles each backslash.
    const Case cases[] = {
        {u"Volume", REG_DWORD, 4, "\"Volume\"=dword:00000046"},
        {u"Shuffle", REG_DWORD, 4, "\"Shuffle\"=dword:00000001"},
        {u"Repeat", REG_DWORD, 4, "\"Repeat\"=dword:00000002"},
        {u"BackLight", REG_DWORD, 4, "\"BackLight\"=dword:00000000"},
        {u"Shell", REG_DWORD, 4, "\"Shell\"=dword:00000000"},
        {u"LastPld", REG_SZ, 30, "\"LastPld\"=\"\\\\Music\\\\Albums\\\\\""},
    };
    const std::string file = RegistryFile();
    std::size_t previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Stored stored = Query(c.name);
        EXPECT_EQ(stored.type, c.type);
        EXPECT_EQ(stored.data.size(), c.size);
        // The line end belongs to the search, so nothing may follow the value on its line.
        const std::size_t at = file.find(c.line + "\n");
        ASSERT_NE(at, std::string::npos) << file;
        EXPECT_GT(at, previous) << "written in the table's order";
        previous = at;
    }

    // Without the reset the fields would still hold what was set above, and a load that read
    // nothing would pass.
    ResetAppState();
    LoadSettings();
    EXPECT_EQ(g_app.volume, 70);
    EXPECT_EQ(g_app.shuffle, TRUE);
    EXPECT_EQ(g_app.repeatMode, REPEAT_ALL);
    EXPECT_EQ(g_app.backLight, 0);
    EXPECT_EQ(g_app.skin, SKIN_CLASSIC);
    EXPECT_EQ(std::u16string(g_app.lastFolder), u"\\Music\\Albums\\");
}

TEST_F(SettingsTest, StoredNumbersAreBroughtIntoRange) {
    using Field = int (*)();
    // Lambdas without captures convert to plain function pointers. They read g_app when called,
    // after the load, and the casts to int let one table hold numbers, flags and enums.
    const Field volume = [] { return g_app.volume; };
    const Field shuffle = [] { return static_cast<int>(g_app.shuffle); };
    const Field repeat = [] { return static_cast<int>(g_app.repeatMode); };
    const Field skin = [] { return static_cast<int>(g_app.skin); };
    const Field backLight = [] { return g_app.backLight; };
    struct Case {
        LPCWSTR name;
        DWORD stored;
        Field field;
        int expected;
    };
    // Volume is clamped as a signed number: 0xFFFFFFFF is -1 and ends at 0, not at 100. Shuffle
    // takes any non-zero number as TRUE, while Repeat and Shell fall back to their defaults
    // instead of the nearest valid value.
    const Case cases[] = {
        {u"Volume", 0, volume, 0},
        {u"Volume", 100, volume, 100},
        {u"Volume", 101, volume, 100},
        {u"Volume", 0x7FFFFFFF, volume, 100},
        {u"Volume", 0xFFFFFFFF, volume, 0},
        {u"Volume", 0x80000000, volume, 0},
        {u"Shuffle", 0, shuffle, FALSE},
        {u"Shuffle", 1, shuffle, TRUE},
        {u"Shuffle", 5, shuffle, TRUE},
        {u"Shuffle", 0xFFFFFFFF, shuffle, TRUE},
        {u"Repeat", 1, repeat, REPEAT_ONE},
        {u"Repeat", 2, repeat, REPEAT_ALL},
        {u"Repeat", 3, repeat, REPEAT_OFF},
        {u"Repeat", 0xFFFFFFFF, repeat, REPEAT_OFF},
        {u"Shell", 0, skin, SKIN_CLASSIC},
        {u"Shell", 1, skin, SKIN_PLASTIC},
        {u"Shell", 2, skin, SKIN_PLASTIC},
        {u"Shell", 0xFFFFFFFF, skin, SKIN_PLASTIC},
        {u"BackLight", 0xFFFFFFFF, backLight, -1},  // no range: kept as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::string(c.name, c.name + lstrlenW(c.name)) << " " << c.stored);
        StoreNumber(c.name, c.stored);
        LoadSettings();
        EXPECT_EQ(c.field(), c.expected);
    }
}

TEST_F(SettingsTest, ValuesThatCannotBeReadTakeTheirDefaults) {
    // The number itself is a valid volume other than the default 50, so taking just the low four
    // bytes would show as 70.
    const unsigned long long wide = 70;
    Store(u"Volume", REG_QWORD, &wide, sizeof wide);  // larger than the 4-byte buffer
    // 2 would be REPEAT_ALL, so accepting the two bytes would show as well.
    const WORD narrow = 2;
    Store(u"Repeat", REG_BINARY, &narrow, sizeof narrow);  // too short to be a number
    StoreNumber(u"Shell", SKIN_CLASSIC);

    LoadSettings();

    EXPECT_EQ(g_app.volume, 50);
    EXPECT_EQ(g_app.repeatMode, REPEAT_OFF);
    EXPECT_EQ(g_app.skin, SKIN_CLASSIC) << "the readable value still loads";
}

TEST_F(SettingsTest, OnlyAWholeFolderPathLoadsAsTheLastFolder) {
    // With its terminator this makes 260 units, the longest value here that loads.
    const std::u16string longest = u"\\" + std::u16string(257, u'a') + u"\\";  // 259 characters
    struct Case {
        const char* what;
        std::vector<char16_t> stored;  // the bytes of the value, as UTF-16 units
        std::u16string expected;
    };
    auto terminated = [](const std::u16string& text) {
        std::vector<char16_t> units(text.begin(), text.end());
        units.push_back(u'\0');
        return units;
    };
    // Both backslashes are in place, so only the lack of a terminator after 260 units can refuse
    // it; the short value without one, in the last case below, does load.
    const std::u16string unterminated = u"\\" + std::u16string(258, u'b') + u"\\";  // 260
    const Case cases[] = {
        {"a folder", terminated(u"\\Music\\"), u"\\Music\\"},
        {"the root", terminated(u"\\"), u"\\"},
        {"the longest path", terminated(longest), longest},
        {"too long for the buffer", terminated(u"\\" + std::u16string(259, u'c') + u"\\"), u""},
        {"not terminated", std::vector<char16_t>(unterminated.begin(), unterminated.end()), u""},
        {"no trailing backslash", terminated(u"\\Music"), u""},
        {"no leading backslash", terminated(u"Music\\"), u""},
        {"empty", terminated(u""), u""},
        {"short, without terminator", {u'\\', u'M', u'\\'}, u"\\M\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused value must empty the field, not leave the earlier folder in it.
        StringCchCopyW(g_app.lastFolder, PATH_CAPACITY, u"\\Before\\");
        const auto size = static_cast<DWORD>(c.stored.size() * sizeof(char16_t));
        Store(u"LastPld", REG_SZ, c.stored.data(), size);
        LoadSettings();
        EXPECT_EQ(std::u16string(g_app.lastFolder), c.expected);
    }
}

TEST_F(SettingsTest, WithoutAKeyEverySettingTakesItsDefaultAndSavingFailsQuietly) {
    player.device().kernel->registry.failSaveAfterBytes = 0;  // the key cannot be created
    g_app.volume = 7;
    g_app.skin = SKIN_CLASSIC;

    LoadSettings();
    EXPECT_EQ(g_app.volume, 50);
    EXPECT_EQ(g_app.skin, SKIN_PLASTIC);
    SaveSettings();

    player.device().kernel->registry.failSaveAfterBytes.reset();
    EXPECT_FALSE(KeyExists());
}

TEST_F(SettingsTest, RegistryValueKnowsOnlyReadAndWrite) {
    DWORD type = REG_DWORD;
    DWORD value = 5;
    DWORD size = sizeof value;
    // The other arguments are valid, so only the operation can be the cause of the 0, which means
    // failure; 1 means success.
    EXPECT_EQ(RegistryValue(2, u"Volume", &type, &value, &size), 0);
    EXPECT_EQ(RegistryValue(-1, u"Volume", &type, &value, &size), 0);
    EXPECT_FALSE(KeyExists()) << "an unknown operation does not even open the key";

    // The key is created but holds no value yet, hence 0. The write below passes the same
    // variables on, so the failed read must leave them intact.
    EXPECT_EQ(RegistryValue(REGISTRY_READ, u"Volume", &type, &value, &size), 0);
    EXPECT_TRUE(KeyExists()) << "a read creates the key";
    EXPECT_EQ(RegistryValue(REGISTRY_WRITE, u"Volume", &type, &value, &size), 1);
    // Cleared so that 5 and REG_DWORD can only come from the registry; size stays, as it tells the
    // read how much room there is.
    value = 0;
    type = REG_NONE;
    EXPECT_EQ(RegistryValue(REGISTRY_READ, u"Volume", &type, &value, &size), 1);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
}

// Two runs of the player on the same storage and settings folders.
TEST(SettingsRestartTest, AQuitIsFoundAgainAtTheNextStart) {
    // Both folders are declared ahead of the players and so outlive them.
    TempDir storage;
    TempDir config;
    std::filesystem::create_directories(storage.path() / "Music");
    auto folders = [&](device::Options& options) {
        options.storage = storage.path();
        options.configDir = config.path();
    };
    {
        // The block destroys this player before the second is built, as both work on the one
        // g_app.
        PlayerDevice first(folders);
        ASSERT_TRUE(first.Start());
        EXPECT_EQ(g_app.skin, SKIN_PLASTIC) << "a first start is Plastic";
        EXPECT_EQ(g_app.skinColor, 0x91FDFEu);
        EXPECT_EQ(IndexOf(u"Last Played\t>"), -1);
        g_app.volume = 70;
        g_app.shuffle = TRUE;
        g_app.repeatMode = REPEAT_ONE;
        g_app.skin = SKIN_CLASSIC;
        StringCchCopyW(g_app.lastFolder, PATH_CAPACITY, u"\\Music\\");
        // The test never calls SaveSettings itself: quitting has to store the fields set above.
        SendMessageW(g_app.hwndMain, WM_COMMAND, MAKEWPARAM(IDM_QUIT, 0), 0);
        first.Pump();
        ASSERT_TRUE(first.quit());
    }
    PlayerDevice second(folders);
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(g_app.volume, 70);
    EXPECT_EQ(g_app.shuffle, TRUE);
    EXPECT_EQ(g_app.repeatMode, REPEAT_ONE);
    EXPECT_EQ(g_app.skin, SKIN_CLASSIC);
    // Only the skin was changed by hand, so this colour shows that the start also applied the skin
    // it loaded.
    EXPECT_EQ(g_app.skinColor, 0xDEE7C6u);
    // "Last Played", absent at the first start, is there now that a last folder was stored.
    EXPECT_EQ(ListTexts(),
              (std::vector<std::u16string>{u"Explore\t>", u"Last Played\t>", u"Settings\t>",
                                           u"Hide", u"Display Off", u"Quit"}));
}

}  // namespace
}  // namespace gyrola::test
