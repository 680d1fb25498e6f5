// The registry: exact round trips through registry.reg, sizes, names, bad files, safe saves.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "kernel/reg_text.h"
#include "kernel/registry_file.h"
#include "kernel/registry_store.h"
#include "kernel_test_util.h"
#include "support/read_file.h"
#include "win/registry.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

// Lays the text out as a registry string's bytes, low byte first: u"A" gives 41 00, and 41 00 00
// 00 with the terminator. The terminator is optional because a stored string need not have one.
Bytes WideBytes(std::u16string_view text, bool terminator) {
    Bytes bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    if (terminator) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Directory order is unspecified, so the names are sorted before tests index them.
// \"registry.reg\" comes before \"registry.reg.bad-...\" because it is a prefix of it.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class RegistryTest : public KernelTest {
  protected:
    // Opens the key, creating each missing part of the path, and leaves the handle for the caller
    // to close. A creation is saved at once, so after a first call registry.reg exists.
    HKEY OpenSettings(DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quillmere\\Gyrola", 0, nullptr, 0,
                                  0, nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    fs::path File() const { return config() / "registry.reg"; }
};

// Values go in through the API, the file is the only link, and a second Registry must give back
// the same type and the same bytes. The table holds strings that are not proper text, such as
// three bytes, a lone surrogate or no terminator, because neither length nor content may be tidied
// up on the way.
TEST_F(RegistryTest, EveryTypeAndSizeRoundTripsThroughTheFile) {
    Bytes big(100);
    // The cast wraps at 256, so the bytes cover low and high values: i = 37 gives 259, stored as
    // 3.
    for (int i = 0; i < 100; ++i) big[i] = static_cast<BYTE>(i * 7);
    const struct {
        std::u16string name;
        DWORD type;
        Bytes data;
    } values[] = {
        {u"Volume", REG_DWORD, {70, 0, 0, 0}},
        {u"Wide", REG_DWORD, {1, 2, 3, 4, 5, 6, 7, 8}},  // a DWORD of 8 bytes stays 8 bytes
        {u"Short", REG_DWORD, {1, 2}},
        {u"LastPld", REG_SZ, WideBytes(u"\\Music\\", true)},
        {u"Quotes", REG_SZ, WideBytes(u"say \"hi\" \\ bye \u00e9\u20ac\U0001F3B5", true)},
        {u"Empty", REG_SZ, WideBytes(u"", true)},
        {u"NoBytes", REG_SZ, {}},
        {u"Unterminated", REG_SZ, WideBytes(u"abc", false)},
        {u"OddSize", REG_SZ, {0x41, 0, 0x42}},
        {u"TwoNuls", REG_SZ, WideBytes(std::u16string(u"ab\0", 3), true)},
        {u"Lines", REG_SZ, WideBytes(u"one\ntwo", true)},
        {u"Inner", REG_SZ, WideBytes(std::u16string(u"a\0b", 3), true)},
        {u"Lone", REG_SZ, WideBytes(u"\xD800", true)},
        {u"Blob", REG_BINARY, big},
        {u"None", REG_BINARY, {}},
        {u"Multi", REG_MULTI_SZ, WideBytes(std::u16string(u"a\0b\0", 4), true)},
        {u"Quad", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"Odd type", 0x12345678, {0xFF}},
        {u"", REG_SZ, WideBytes(u"default", true)},
        {u"Name \"with\" \\ marks", REG_DWORD, {1, 0, 0, 0}},
        {u"Lautst\u00e4rke", REG_DWORD, {2, 0, 0, 0}},
    };
    HKEY key = OpenSettings();
    for (const auto& v : values) {
        // The entry with an empty name is passed as a null name, which means the key's default
        // value. It is read back below under the empty name.
        ASSERT_EQ(RegSetValueExW(key, v.name.empty() ? nullptr : v.name.c_str(), 0, v.type,
                                 v.data.data(), static_cast<DWORD>(v.data.size())),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);

    // A second registry on the same folder sees only what the file holds.
    device::Registry fresh(config());
    HKEY again = nullptr;
    ASSERT_EQ(
        fresh.OpenKey(HKEY_CURRENT_USER, u"Software\\Quillmere\\Gyrola", false, &again, nullptr),
        ERROR_SUCCESS);
    for (const auto& v : values) {
        DWORD type = 0;
        // Large enough for the longest value in the table, the 100-byte Blob.
        BYTE data[256];
        // Set anew for each value, because the query takes the buffer's capacity here and puts the
        // value's length in its place.
        DWORD size = sizeof data;
        ASSERT_EQ(fresh.QueryValue(again, v.name, &type, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, v.type);
        EXPECT_EQ(Bytes(data, data + size), v.data) << std::string(v.name.begin(), v.name.end());
    }
}

TEST_F(RegistryTest, TheFileIsReadableText) {
    HKEY key = OpenSettings();
    const DWORD volume = 70;
    // 70 is 0x46. The bytes 46 00 00 00 are a little-endian number, which the file shows as
    // dword:00000046.
    RegSetValueExW(key, u"Volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&volume), 4);
    const Bytes folder = WideBytes(u"\\Music\\", true);
    RegSetValueExW(key, u"LastPld", 0, REG_SZ, folder.data(), static_cast<DWORD>(folder.size()));
    const Bytes blob = {1, 2, 0xAB};
    RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob.data(), 3);
    RegCloseKey(key);
    // Each parent key has a section of its own, even with no values, and values appear in the
    // order they were set. Backslashes in strings are doubled, and bytes are written as hex with
    // the type number in parentheses, here 3 for REG_BINARY.
    EXPECT_EQ(ReadFile(File()),
              "GYROLA REGISTRY 1\n"
              "\n[HKEY_CURRENT_USER]\n"
              "\n[HKEY_CURRENT_USER\\Software]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Quillmere]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n"
              "\"Volume\"=dword:00000046\n"
              "\"LastPld\"=\"\\\\Music\\\\\"\n"
              "\"Blob\"=hex(3):01,02,ab\n");
    // The folder is open to its owner alone: read, write and enter, with nothing for group or
    // others.
    EXPECT_EQ(fs::status(config()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(RegistryTest, QueriesReportSizesAndNeverHandOutPartOfAValue) {
    HKEY key = OpenSettings();
    const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
    // The type does not limit the size, so this DWORD value keeps all 8 bytes.
    RegSetValueExW(key, u"Volume", 0, REG_DWORD, eight.data(), 8);

    DWORD type = 0;
    DWORD size = 0;
    // With no buffer the call only reports type and size, and the capacity of 0 passed in is no
    // error.
    EXPECT_EQ(RegQueryValueExW(key, u"Volume", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, REG_DWORD);

    // The player reads its DWORDs into 4 bytes: an 8-byte value fails and leaves the default.
    DWORD volume = 50;
    // Now the capacity of the 4-byte buffer. The refused call replaces it with the 8 bytes needed,
    // so it has to be set again before the next query.
    size = 4;
    EXPECT_EQ(
        RegQueryValueExW(key, u"Volume", nullptr, &type, reinterpret_cast<BYTE*>(&volume), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(volume, 50u);

    size = 4;
    EXPECT_EQ(
        RegQueryValueExW(key, u"Missing", nullptr, &type, reinterpret_cast<BYTE*>(&volume), &size),
        ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExW(key, u"Volume", nullptr, nullptr, reinterpret_cast<BYTE*>(&volume),
                               nullptr),
              ERROR_INVALID_PARAMETER);
    BYTE big[16];
    size = sizeof big;
    // With room to spare, the size comes back as the 8 bytes stored, not the 16 offered.
    EXPECT_EQ(RegQueryValueExW(key, u"Volume", nullptr, nullptr, big, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeysAndNamesIgnoreCase) {
    DWORD disposition = 0;
    HKEY key = OpenSettings(&disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const DWORD one = 1;
    const DWORD two = 2;
    RegSetValueExW(key, u"Shuffle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    // Differs from the name above only in case, so it replaces that value and adds no second one.
    // The file keeps the spelling used first, as the check on its text below shows.
    RegSetValueExW(key, u"SHUFFLE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4);
    RegCloseKey(key);

    HKEY same = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\quillmere\\GYROLA", 0, nullptr, 0, 0,
                              nullptr, &same, &disposition),
              ERROR_SUCCESS);
    // The other spelling leads to the key made above, so nothing new is created.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    DWORD value = 0;
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(same, u"shuffle", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
    EXPECT_NE(ReadFile(File()).find("\"Shuffle\"=dword:00000002"), std::string::npos);

    EXPECT_EQ(RegDeleteValueW(same, u"sHuFfLe"), ERROR_SUCCESS);
    // The name was removed under another spelling just before, so a second delete finds nothing.
    EXPECT_EQ(RegDeleteValueW(same, u"Shuffle"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(same, u"Shuffle", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);
    // A closed handle is dead: closing it again or querying through it is reported as an error,
    // not ignored.
    EXPECT_EQ(RegCloseKey(same), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(same, u"Shuffle", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, OpeningFindsOnlyExistingKeysAndRefusesBadNames) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nope", 0, 0, &key),
              ERROR_FILE_NOT_FOUND);
    // A failed open leaves no handle behind, so a caller may test the pointer.
    EXPECT_EQ(key, nullptr);
    HKEY software = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, 0, nullptr, &software,
                              nullptr),
              ERROR_SUCCESS);
    HKEY child = nullptr;
    // One trailing backslash is accepted and is not part of the name, as opening software\\child
    // below confirms.
    EXPECT_EQ(RegCreateKeyExW(software, u"Child\\", 0, nullptr, 0, 0, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\child", 0, 0, &child), ERROR_SUCCESS);
    RegCloseKey(child);
    // An empty part in the middle, an empty part at the start, and a control character. Section
    // headers in the file separate names by backslashes and end with the line, so such names would
    // not read back as the same key.
    for (const char16_t* bad : {u"a\\\\b", u"\\a", u"line\nbreak"}) {
        EXPECT_EQ(RegCreateKeyExW(software, bad, 0, nullptr, 0, 0, nullptr, &child, nullptr),
                  ERROR_INVALID_PARAMETER);
    }
    const DWORD v = 1;
    EXPECT_EQ(
        RegSetValueExW(software, u"tab\there", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
        ERROR_INVALID_PARAMETER);
    // Four bytes are announced but there is no pointer to them.
    EXPECT_EQ(RegSetValueExW(software, u"x", 0, REG_DWORD, nullptr, 4), ERROR_INVALID_PARAMETER);
    // This handle is neither HKEY_CURRENT_USER nor the result of an open, so the call is refused
    // before the name matters.
    EXPECT_EQ(RegCreateKeyExW(reinterpret_cast<HKEY>(0x80000002), u"x", 0, nullptr, 0, 0, nullptr,
                              &child, nullptr),
              ERROR_INVALID_HANDLE);
    RegCloseKey(software);
}

TEST_F(RegistryTest, AFileThatCannotBeParsedIsMovedAsideNotOverwritten) {
    const std::string garbage = "this is not a registry\n\"Volume\"=dword:1\n";
    // The fixture's device is already up here, so the test depends on the registry first reading
    // its file when a key is opened.
    std::ofstream(File()) << garbage;
    DWORD disposition = 0;
    HKEY key = OpenSettings(&disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);  // the device starts empty
    RegCloseKey(key);
    const auto files = FilesIn(config());
    // The new registry.reg, written when the key was created, and the moved file with its contents
    // untouched.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "registry.reg");
    EXPECT_TRUE(files[1].string().starts_with("registry.reg.bad-")) << files[1];
    EXPECT_EQ(ReadFile(config() / files[1]), garbage);
}

TEST_F(RegistryTest, AFileTooLargeIsMovedAsideAsADamagedOneIs) {
    { std::ofstream(File()) << "GYROLA REGISTRY 1\n"; }
    // One byte over the limit is enough, and the NULs need not be written out one by one.
    fs::resize_file(File(), device::kMaxRegistryBytes + 1);  // the rest reads as NULs
    // Capture has to start before the key is opened, because that call reads the file and prints
    // the message.
    testing::internal::CaptureStderr();
    DWORD disposition = 0;
    RegCloseKey(OpenSettings(&disposition));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const auto files = FilesIn(config());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[1].string().starts_with("registry.reg.bad-")) << files[1];
    EXPECT_EQ(fs::file_size(config() / files[1]), device::kMaxRegistryBytes + 1);
    EXPECT_NE(said.find(": larger than 16 MB; moved to "), std::string::npos) << said;
}

// A file that cannot be read may hold what the user still wants: it is left exactly as it is,
// the device starts empty and writes nothing, and says so once.
TEST_F(RegistryTest, AFileThatCannotBeReadIsLeftAsItIsAndNeverWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    // Opening a pipe for plain reading waits until something writes to it, so a pass for the
    // second case also means that the registry does not hang there.
    std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    };
    // Permissions do not stop the superuser.
    if (geteuid() != 0) {
        // Write permission without read: the owner cannot open the file for reading, although the
        // folder still lists it and its type can be asked for.
        cases.push_back({"unreadable", [](const fs::path& p) {
                             std::ofstream(p) << "GYROLA REGISTRY 1\n";
                             fs::permissions(p, fs::perms::owner_write);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a folder and a Registry of its own, so neither the file nor the single
        // message carries over.
        const fs::path dir = config() / c.what;
        fs::create_directories(dir);
        c.make(dir / "registry.reg");
        // symlink_status asks for the type without opening the file, so it works for all these
        // cases.
        const auto status = fs::symlink_status(dir / "registry.reg");
        testing::internal::CaptureStderr();
        device::Registry registry(dir);
        HKEY key = nullptr;
        // Creating a key would need a save, which is refused while the file is unreadable.
        EXPECT_EQ(registry.OpenKey(HKEY_CURRENT_USER, u"Software", true, &key, nullptr),
                  ERROR_ACCESS_DENIED);
        // An empty path opens the root itself. That needs no save, so it succeeds and gives the
        // handle for the refused write below.
        EXPECT_EQ(registry.OpenKey(HKEY_CURRENT_USER, u"", false, &key, nullptr), ERROR_SUCCESS);
        const DWORD one = 1;
        EXPECT_EQ(registry.SetValue(key, u"A", REG_DWORD,
                                    {reinterpret_cast<const std::uint8_t*>(&one), 4}),
                  ERROR_ACCESS_DENIED);
        const std::string said = testing::internal::GetCapturedStderr();
        // Two calls were refused, yet only one line was printed.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("registry.reg: cannot read it ("), std::string::npos) << said;
        // Nothing was moved aside and no temporary file was started.
        EXPECT_EQ(FilesIn(dir), std::vector<fs::path>{"registry.reg"});
        EXPECT_EQ(fs::symlink_status(dir / "registry.reg").type(), status.type());
    }
}

TEST_F(RegistryTest, ASaveThatFailsIsSaidOnceARun) {
    HKEY key = OpenSettings();
    // Set after the key is open, since creating it needs a save that works. Ten bytes do not even
    // hold the 18-byte header line, so each save below fails.
    kernel().registry.failSaveAfterBytes = 10;
    testing::internal::CaptureStderr();
    for (DWORD n = 0; n < 12; ++n) {
        // Each caller still gets its error; only the printed message is limited to one.
        EXPECT_EQ(RegSetValueExW(key, u"N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4),
                  ERROR_WRITE_FAULT);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("gyrola: registry: cannot save ", 0), 0u) << said;
    RegCloseKey(key);
}

// Many values in one key and many keys: every one reads back, is found by its name in any
// case, and a change writes them all again. (How fast, bench/kernel_bench.cpp measures.)
TEST(RegTextTest, AFileOfManyValuesAndKeysReadsAndWritesWhole) {
    constexpr int kValues = 50'000;
    constexpr int kKeys = 5'000;
    // The text must match the writer's layout exactly, with a blank line before each section and
    // lower-case hex digits, because it is compared with the written result at the end.
    std::string text = "GYROLA REGISTRY 1\n\n[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\Many]\n";
    for (int i = 0; i < kValues; ++i) {
        // The longest line, for 49999 (0000c34f), has 28 characters, so 48 leave room for the
        // closing NUL.
        char line[48];
        std::snprintf(line, sizeof line, "\"Value%d\"=dword:%08x\n", i, i);
        text += line;
    }
    for (int i = 0; i < kKeys; ++i) {
        text += "\n[HKEY_CURRENT_USER\\Many\\Key" + std::to_string(i) + "]\n\"V\"=\"" +
                std::to_string(i) + "\"\n";
    }
    std::string error;
    const auto tree = device::ReadRegText(text, &error);
    ASSERT_TRUE(tree) << error;
    const device::RegKey* many = tree->FindSubkey(u"MANY");
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->values().size(), std::size_t{kValues});
    ASSERT_EQ(many->subkeys().size(), std::size_t{kKeys});
    // Steps of 997 sample 51 values spread over the whole list, the last one being 49850.
    for (int i = 0; i < kValues; i += 997) {
        const std::string name = "vALUE" + std::to_string(i);
        const device::RegValue* value = many->FindValue(std::u16string(name.begin(), name.end()));
        ASSERT_NE(value, nullptr) << name;
        // The number low byte first: 997 is 0x3E5, stored as E5 03 00 00. The fixed last byte
        // holds because i stays below 50,000.
        EXPECT_EQ(value->data, (Bytes{static_cast<BYTE>(i), static_cast<BYTE>(i >> 8),
                                      static_cast<BYTE>(i >> 16), 0}));
    }
    EXPECT_NE(many->FindSubkey(u"key4999"), nullptr);
    // Compared inside EXPECT_TRUE so that a failure prints the short note and not two texts of
    // many thousand lines.
    EXPECT_TRUE(device::WriteRegText(*tree) == text) << "written back as it was read";
}

TEST(RegTextTest, RefusesAnythingOutOfForm) {
    const std::string header = "GYROLA REGISTRY 1\n";
    const std::string key = "[HKEY_CURRENT_USER\\Software]\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "line 1: not a registry file"},
        {"REGEDIT4\n" + key, "line 1: not a registry file"},
        {header + "\"a\"=dword:00000001\n", "line 2: a value before any key"},
        {header + "[HKEY_LOCAL_MACHINE\\Software]\n", "line 2: not a key of HKEY_CURRENT_USER"},
        {header + "[HKEY_CURRENT_USER\\\\x]\n", "line 2: empty key name"},
        {header + "[HKEY_CURRENT_USER\\x\n", "line 2: expected ']'"},
        {header + key + "\"a\"=dword:0000001\n", "line 3: a dword has 8 digits"},
        {header + key + "\"a\"=dword:0000000g\n", "line 3: bad hexadecimal number"},
        {header + key + "\"a\"=\"x\\n\"\n", "line 3: unknown escape"},
        {header + key + "\"a\"=\"x\n", "line 3: unterminated string"},
        {header + key + "\"a\"=\"x\" junk\n", "line 3: text after the string"},
        {header + key + "\"a\"=hex:01,\n", "line 3: bad byte list"},
        {header + key + "\"a\"=hex(3:01\n", "line 3: expected '):'"},
        {header + key + "\"a\"=hex(3):1\n", "line 3: bad byte list"},
        {header + key + "\"a\"=-\n", "line 3: unknown value form"},
        {header + key + "\"a\"dword:00000001\n", "line 3: expected '='"},
        {header + key + "\"\xff\"=dword:00000001\n", "line 3: text is not UTF-8"},
        {header + key + "stray\n", "line 3: unknown line"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(device::ReadRegText(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Comments, blank lines, CRLF line ends, `hex:` and continued lines are read.
    std::string error;
    // The backslash joins the next line to the list and its leading spaces are skipped, giving the
    // bytes 1 and 2. hex: without a number means REG_BINARY, and @ names the default value.
    const auto tree = device::ReadRegText(
        header + "; note\r\n\r\n" + key + "\"a\"=hex:01,\\\n  02\r\n@=\"d\"\n", &error);
    ASSERT_TRUE(tree) << error;
    const device::RegValue* a = tree->FindSubkey(u"software")->FindValue(u"A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, REG_BINARY);
    EXPECT_EQ(a->data, (Bytes{1, 2}));
}

TEST_F(RegistryTest, AFailedSaveLeavesTheOldFileAndTheOldValues) {
    HKEY key = OpenSettings();
    const DWORD first = 1;
    ASSERT_EQ(RegSetValueExW(key, u"A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&first), 4),
              ERROR_SUCCESS);
    const std::string before = ReadFile(File());

    kernel().registry.failSaveAfterBytes = 40;  // the temporary file breaks off half way
    const DWORD second = 2;
    EXPECT_EQ(RegSetValueExW(key, u"B", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&second), 4),
              ERROR_WRITE_FAULT);
    HKEY child = nullptr;
    // Creating a key is a change that must be saved too, so it fails in the same way and returns
    // no key.
    EXPECT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, 0, nullptr, &child, nullptr),
              ERROR_WRITE_FAULT);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(FilesIn(config()), std::vector<fs::path>{"registry.reg"});  // no temporary left
    DWORD size = 4;
    // The live registry must agree with the file: the value and the key whose saves failed are
    // taken back in memory as well.
    EXPECT_EQ(RegQueryValueExW(key, u"B", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(key, u"Child", 0, 0, &child), ERROR_FILE_NOT_FOUND);

    // A temporary file left by a crash half way through a save changes nothing either.
    std::ofstream(config() / "registry.reg.tmp-Xy12Ab") << before.substr(0, 30);
    // A new Registry reads the folder as after a restart. It must take registry.reg and ignore the
    // file with the temporary name.
    device::Registry fresh(config());
    DWORD value = 0;
    size = 4;
    HKEY again = nullptr;
    ASSERT_EQ(
        fresh.OpenKey(HKEY_CURRENT_USER, u"Software\\Quillmere\\Gyrola", false, &again, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(fresh.QueryValue(again, u"A", nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);

    // With the limit gone, the same call through the same handle succeeds, so a failed save does
    // not block later ones.
    kernel().registry.failSaveAfterBytes.reset();
    EXPECT_EQ(RegSetValueExW(key, u"B", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&second), 4),
              ERROR_SUCCESS);
    EXPECT_NE(ReadFile(File()).find("\"B\"=dword:00000002"), std::string::npos);
    RegCloseKey(key);
}

// A base of its own, so that the folder exists before the device boots.
struct ParentFolder {
    TempDir parent_;
};

// Bases are built in the order listed, so parent_ exists when the KernelTest constructor gets the
// function that reads it. Destruction runs the other way, and the folder outlives the device.
// Swapping the two bases would break both.
class MissingConfigFolderTest : public ParentFolder, public KernelTest {
  protected:
    MissingConfigFolderTest()
        : KernelTest(
              [this](device::Options& o) { o.configDir = parent_.path() / "x" / "gyrola"; }) {}
};

TEST_F(MissingConfigFolderTest, IsCreatedPrivateOnTheFirstSave) {
    const fs::path dir = parent_.path() / "x" / "gyrola";
    // Booting the device alone creates nothing; the folder appears with the first change that has
    // to be saved.
    EXPECT_FALSE(fs::exists(dir));
    HKEY key = nullptr;
    // Both x and gyrola are missing at this point, so the save has to create two levels.
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(dir / "registry.reg"));
}

}  // namespace
}  // namespace gyrola::test
