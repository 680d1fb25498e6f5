// The file-range reader under the tag reader: one read into one buffer, from a file opened
// for one range or for all the ranges of a tag.
#include "playback/id3.h"

namespace {

// The largest file whose offsets a FileRange can hold.
constexpr DWORD MAX_FILE_SIZE = 0x7FFFFFFF;

}  // namespace

HANDLE OpenForRanges(LPCWSTR path, DWORD* fileSize) {
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    DWORD sizeHigh = 0;
    *fileSize = GetFileSize(file, &sizeHigh);
    if (*fileSize == INVALID_FILE_SIZE || sizeHigh != 0 || *fileSize > MAX_FILE_SIZE) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

int ReadOpenFileRange(FileRange* range, HANDLE file, DWORD fileSize) {
    range->data = nullptr;
    range->cursor = nullptr;
    const LONG size = static_cast<LONG>(fileSize);
    LONG offset = range->offset < 0 ? size + range->offset : range->offset;
    DWORD length = range->length;
    if (length == 0) {
        offset = 0;
        length = fileSize;
    }
    // A range that begins before the start or beyond the end of the file, or holds nothing,
    // is not read; one that reaches past the end is cut there.
    if (offset < 0 || offset >= size) {
        length = 0;
    } else if (length > static_cast<DWORD>(size - offset)) {
        length = static_cast<DWORD>(size - offset);
    }
    BYTE* data = length > 0
                     ? static_cast<BYTE*>(VirtualAlloc(nullptr, length, MEM_COMMIT, PAGE_READWRITE))
                     : nullptr;
    if (!data) return 0;
    DWORD read = 0;
    const bool ok = SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                    ReadFile(file, data, length, &read, nullptr) && read == length;
    if (!ok) {
        VirtualFree(data, 0, MEM_RELEASE);
        return 0;
    }
    range->data = data;
    range->cursor = data;
    range->length = length;
    range->offset = offset;
    return 1;
}

int ReadFileRange(FileRange* range, LPCWSTR path) {
    range->data = nullptr;
    range->cursor = nullptr;
    DWORD fileSize = 0;
    HANDLE file = OpenForRanges(path, &fileSize);
    if (file == INVALID_HANDLE_VALUE) return 0;
    const int result = ReadOpenFileRange(range, file, fileSize);
    CloseHandle(file);
    return result;
}

int FreeFileRange(FileRange* range) {
    if (!range->data) return 0;
    VirtualFree(range->data, 0, MEM_RELEASE);
    range->data = nullptr;
    range->cursor = nullptr;
    return 1;
}
