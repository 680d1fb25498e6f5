// Writing the program's own files: "\Application Data" is the config folder, the one place the
// device lets a program create, write, rename and delete files, with Win32's dispositions and
// errors; the storage stays read-only.
#include <sys/stat.h>

#include "kernel_test_util.h"
#include "support/read_file.h"
#include "win/kernel.h"
#include "win/shell.h"
#include "win/user.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

// Each test acts through the device's Win32 calls and then looks at the host folders behind them
// through config() and storage(), so a call that reports success without doing the work still
// fails.
class FileWriteTest : public KernelTest {
  protected:
    // Gives INVALID_HANDLE_VALUE on failure and leaves the last error for the test to read. The
    // caller closes a handle it gets, since the tests end by counting live kernel objects.
    static HANDLE Create(const char16_t* path, DWORD creation, DWORD access = GENERIC_WRITE) {
        return CreateFileW(path, access, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Writes `text` whole to a new or emptied `path`, flushed.
    static bool Put(const char16_t* path, std::string_view text) {
        HANDLE file = Create(path, CREATE_ALWAYS);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        // The checks run in this order and stop at the first failure: a write that succeeds but
        // stores fewer bytes than asked counts as failed, and only a whole write is flushed.
        const bool ok =
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size() && FlushFileBuffers(file);
        // CloseHandle stands first so that the handle is closed even when the write failed; with
        // the operands swapped, a false `ok` would skip it.
        return CloseHandle(file) && ok;
    }
};

TEST_F(FileWriteTest, TheSpecialFolderIsTheConfigFolderAndMadeOnRequest) {
    WCHAR path[MAX_PATH] = {};
    // The folder must be gone first, or the FALSE call below could not show that asking for the
    // path creates nothing.
    fs::remove_all(config());
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(std::u16string(path), u"\\Application Data");
    EXPECT_FALSE(fs::exists(config())) << "made only when asked";
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE));
    EXPECT_TRUE(fs::is_directory(config()));
    // The mask keeps only the read, write and execute bits, which must be 0700: nobody but the
    // owner gets in.
    EXPECT_EQ(fs::status(config()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x0005, TRUE));  // another folder
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    ASSERT_TRUE(Put(u"\\Application Data\\note", "hello"));
    // Unqualified, ReadFile is the test helper that reads a host path whole; the Win32 call of the
    // same name needs the leading `::`, as further down.
    EXPECT_EQ(ReadFile(config() / "note"), "hello");
    EXPECT_EQ(fs::status(config() / "note").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Read back through the device, in any case of the folder's name.
    HANDLE file = CreateFileW(u"\\application data\\note", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char got[8] = {};
    DWORD read = 0;
    // Asks for 8 bytes of a 5-byte file: reaching the end early is still a success, and `read`
    // comes back as 5, which bounds the string compared next.
    EXPECT_TRUE(::ReadFile(file, got, sizeof got, &read, nullptr));
    EXPECT_EQ(std::string(got, read), "hello");
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(kernel().objects.LiveCount(), 0u);
}

TEST_F(FileWriteTest, DispositionsAndRefusalsAreWin32s) {
    WCHAR folder[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, TRUE));
    MakeFile("song.mp3", "abc");
    ASSERT_TRUE(Put(u"\\Application Data\\a", "old"));
    // The rows run in order on one folder and depend on it: "a" exists from the Put above, "b"
    // must not exist until its row creates it, and "c" is never created.
    const struct {
        const char16_t* path;
        DWORD creation;
        bool opens;
        DWORD error;  // the last error after the call
    } cases[] = {
        {u"\\Application Data\\a", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {u"\\Application Data\\b", CREATE_ALWAYS, true, ERROR_SUCCESS},
        {u"\\Application Data\\a", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {u"\\Application Data\\a", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {u"\\Application Data\\c", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {u"\\Application Data\\x\\y", CREATE_ALWAYS, false, ERROR_ACCESS_DENIED},  // no folders
        {u"\\Application Data\\..", CREATE_ALWAYS, false, ERROR_ACCESS_DENIED},
        {u"\\song.mp3", CREATE_ALWAYS, false, ERROR_ACCESS_DENIED},  // the storage is read-only
        {u"\\new.mp3", CREATE_NEW, false, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        // A marker no row expects, so a call that leaves the last error alone is caught. The row
        // for "b" needs this most: success there must actively set ERROR_SUCCESS.
        SetLastError(0xDEAD);
        HANDLE file = Create(c.path, c.creation);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        // Read before CloseHandle, which may set the last error itself.
        EXPECT_EQ(GetLastError(), c.error);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    EXPECT_EQ(ReadFile(storage() / "song.mp3"), "abc");
    EXPECT_FALSE(fs::exists(storage() / "new.mp3"));
    // The first row emptied the "old" text, and the later rows that name "a" wrote nothing to it.
    EXPECT_EQ(fs::file_size(config() / "a"), 0u) << "CREATE_ALWAYS empties it";

    // A handle opened for writing only does not read, nor one for reading write.
    HANDLE writeOnly = Create(u"\\Application Data\\a", OPEN_EXISTING);
    char byte = 0;
    DWORD count = 0;
    EXPECT_FALSE(::ReadFile(writeOnly, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(writeOnly);
    HANDLE readOnly = Create(u"\\Application Data\\a", OPEN_EXISTING, GENERIC_READ);
    EXPECT_FALSE(WriteFile(readOnly, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(readOnly);
    // A handle that is no handle at all gives a different error from a real one lacking the
    // access.
    EXPECT_FALSE(WriteFile(nullptr, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(kernel().objects.LiveCount(), 0u);
}

TEST_F(FileWriteTest, MovesReplaceOnlyWhenAskedAndDeletesSayWhatWasMissing) {
    WCHAR folder[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, TRUE));
    ASSERT_TRUE(Put(u"\\Application Data\\new.tmp", "new"));
    ASSERT_TRUE(Put(u"\\Application Data\\record", "old"));

    EXPECT_FALSE(MoveFileExW(u"\\Application Data\\new.tmp", u"\\Application Data\\record", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFile(config() / "record"), "old");
    // Needs the refused move above to have left both files as they were. Writing a temporary file
    // and moving it over the record replaces the old content in one step.
    EXPECT_TRUE(MoveFileExW(u"\\Application Data\\new.tmp", u"\\Application Data\\record",
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadFile(config() / "record"), "new");
    EXPECT_FALSE(fs::exists(config() / "new.tmp"));
    // The move before took new.tmp away, so now the source is what is missing.
    EXPECT_FALSE(MoveFileExW(u"\\Application Data\\new.tmp", u"\\Application Data\\other", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileExW(u"\\Application Data\\record", u"\\record", 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "out of the program's folder";
    EXPECT_FALSE(MoveFileExW(u"\\Application Data\\record", u"\\Application Data\\r2", 0x4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "a flag it does not offer";

    // Succeeds only if the two refused moves before it left the record in place.
    EXPECT_TRUE(DeleteFileW(u"\\Application Data\\record"));
    EXPECT_FALSE(fs::exists(config() / "record"));
    EXPECT_FALSE(DeleteFileW(u"\\Application Data\\record"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    MakeFile("keep.mp3", "abc");
    EXPECT_FALSE(DeleteFileW(u"\\keep.mp3"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::exists(storage() / "keep.mp3"));
}

class CleanBootTest : public KernelTest {
  protected:
    // Same fixture with one option changed: `resume` off is what SM_CLEANBOOT reports as 1, while
    // FileWriteTest keeps the fixture's defaults and gets 0.
    CleanBootTest() : KernelTest([](device::Options& o) { o.resume = false; }) {}
};

TEST_F(FileWriteTest, ANormalStartIsNoCleanBoot) {
    EXPECT_EQ(GetSystemMetrics(SM_CLEANBOOT), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
}

TEST_F(CleanBootTest, NoResumeIsACleanBoot) {
    EXPECT_EQ(GetSystemMetrics(SM_CLEANBOOT), 1);
}

}  // namespace
}  // namespace gyrola::test
