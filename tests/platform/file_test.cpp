// Reading storage files: opening read-only, sizes, seeking, short reads and handle checks.
#include <sys/stat.h>

#include "kernel_test_util.h"
#include "win/kernel.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

class FileTest : public KernelTest {
  protected:
    // Uses the one combination of access and creation that is accepted: GENERIC_READ with
    // OPEN_EXISTING.
    static HANDLE Open(const char16_t* path) {
        return CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
};

TEST_F(FileTest, OnlyReadingExistingFilesIsAllowed) {
    MakeFile("a.mp3", "abc");
    MakeFolder("Music");
    // A plain open of a pipe for reading waits for a writer, and none ever comes here, so
    // CreateFileW has to refuse it without blocking.
    mkfifo((storage() / "pipe").c_str(), 0600);
    // The error tells which part failed. A missing last name is FILE_NOT_FOUND; a missing parent,
    // a file used as a folder, or a step above the root is PATH_NOT_FOUND; a write, a creating
    // mode, a folder or a pipe is ACCESS_DENIED.
    const struct {
        const char16_t* path;
        DWORD access;
        DWORD creation;
        DWORD error;
    } cases[] = {
        {u"\\a.mp3", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\a.mp3", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\a.mp3", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\new.mp3", GENERIC_READ, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\missing.mp3", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {u"\\Nope\\a.mp3", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"\\a.mp3\\x", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"\\..\\a.mp3", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"\\Music", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\pipe", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},  // and does not hang
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateFileW(c.path, c.access, 0, nullptr, c.creation, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // CREATE_ALWAYS would normally empty the file, so the 3 bytes show that the refusal came
    // before any change.
    EXPECT_EQ(fs::file_size(storage() / "a.mp3"), 3u);
    EXPECT_FALSE(fs::exists(storage() / "new.mp3"));
    // A failed open must not leave a kernel object behind.
    EXPECT_EQ(kernel().objects.LiveCount(), 0u);
}

TEST_F(FileTest, SeeksFromEachOriginAndRefusesNegativePositions) {
    MakeFile("ten.bin", "0123456789");
    HANDLE file = Open(u"\\ten.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);
    // The steps share one 10-byte file, and each starts where the last accepted one ended: 4, then
    // 4 + 2 = 6, then 5; 5 - 7 is negative and refused. From the end, 10 - 3 = 7 is fine and 10 -
    // 11 is not, while 15 is allowed although it lies past the end. Method 7 does not exist.
    const struct {
        LONG distance;
        DWORD method;
        DWORD result;  // INVALID_SET_FILE_POINTER: refused, position kept
    } steps[] = {
        {4, FILE_BEGIN, 4},
        {2, FILE_CURRENT, 6},
        {-1, FILE_CURRENT, 5},
        {-7, FILE_CURRENT, INVALID_SET_FILE_POINTER},
        {-3, FILE_END, 7},
        {-11, FILE_END, INVALID_SET_FILE_POINTER},
        {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER},
        {5, FILE_END, 15},
        {0, 7, INVALID_SET_FILE_POINTER},
    };
    // Follows the last accepted position, which a refused seek must leave alone.
    DWORD position = 0;
    for (const auto& s : steps) {
        SetLastError(0);
        const DWORD result = SetFilePointer(file, s.distance, nullptr, s.method);
        EXPECT_EQ(result, s.result) << s.distance << " from " << s.method;
        if (result == INVALID_SET_FILE_POINTER) {
            EXPECT_EQ(GetLastError(),
                      s.method == 7 ? ERROR_INVALID_PARAMETER : ERROR_NEGATIVE_SEEK);
        } else {
            position = result;
        }
        // Moving by 0 from the current position reads it without changing it.
        EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), position);
    }
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(file, 8, &high, FILE_BEGIN), 8u);
    EXPECT_EQ(high, 0);
    high = -1;  // with a high part the distance is 64-bit: -1 : 0xFFFFFFF8 is -8
    // The end at 10 minus 8 gives position 2.
    EXPECT_EQ(SetFilePointer(file, static_cast<LONG>(0xFFFFFFF8), &high, FILE_END), 2u);
    EXPECT_TRUE(CloseHandle(file));
}

// The byte ranges a tag reader asks for: the last 128 bytes, the first 10, a whole tag cut to
// the file's size; a file shorter than the range makes the seek before its start fail.
TEST_F(FileTest, ReadsRangesWithShortReadsAtTheEnd) {
    std::string content(300, '\0');
    // Each byte holds the low 8 bits of its offset, so the data read back shows where it came
    // from: offset 172 holds 172, and offset 299 holds 299 - 256 = 43.
    for (int i = 0; i < 300; ++i) content[i] = static_cast<char>(i);
    MakeFile("song.mp3", content);
    MakeFile("short.mp3", std::string(100, 'x'));

    HANDLE file = Open(u"\\song.mp3");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    unsigned char buffer[400];
    DWORD got = 0;
    // 300 - 128 = 172, the start of the last 128 bytes.
    ASSERT_EQ(SetFilePointer(file, -128, nullptr, FILE_END), 172u);
    ASSERT_TRUE(ReadFile(file, buffer, 128, &got, nullptr));
    EXPECT_EQ(got, 128u);
    EXPECT_EQ(buffer[0], 172);
    EXPECT_EQ(buffer[127], static_cast<unsigned char>(299));

    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(file, buffer, 10, &got, nullptr));
    EXPECT_EQ(got, 10u);
    // Continues at offset 10, where the read before stopped, so 300 - 10 = 290 bytes are left and
    // the first one is 10.
    ASSERT_TRUE(ReadFile(file, buffer, 400, &got, nullptr));  // past the end: short, still TRUE
    EXPECT_EQ(got, 290u);
    EXPECT_EQ(buffer[0], 10);
    ASSERT_TRUE(ReadFile(file, buffer, 10, &got, nullptr));  // at the end: nothing, still TRUE
    EXPECT_EQ(got, 0u);
    SetFilePointer(file, 1000, nullptr, FILE_BEGIN);  // beyond the end reads nothing
    ASSERT_TRUE(ReadFile(file, buffer, 10, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(CloseHandle(file));

    HANDLE shortFile = Open(u"\\short.mp3");
    ASSERT_NE(shortFile, INVALID_HANDLE_VALUE);
    // 100 - 128 is -28, before the start of the file, so the seek is refused rather than moved to
    // 0.
    EXPECT_EQ(SetFilePointer(shortFile, -128, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_TRUE(CloseHandle(shortFile));
}

TEST_F(FileTest, ClosedAndForeignHandlesAreRefused) {
    MakeFile("a.mp3", "abc");
    HANDLE file = Open(u"\\a.mp3");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(file));
    char buffer[4];
    // Not 0 at the start, so the first failing read has to clear it itself.
    DWORD got = 99;
    WIN32_FIND_DATAW data;
    // A live handle of another kind: valid for the Find calls, but not for the file calls below.
    HANDLE search = FindFirstFileW(u"\\*", &data);
    for (HANDLE bad : {file, search, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(ReadFile(bad, buffer, 4, &got, nullptr));
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
        EXPECT_EQ(SetFilePointer(bad, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
        // CloseHandle refuses the search as well and leaves it open, so FindClose still has to end
        // it after the loop.
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    FindClose(search);
}

}  // namespace
}  // namespace gyrola::test
