// CreateFileW, GetFileSize, SetFilePointer, ReadFile and CloseHandle on storage files, and on
// the files of the program's own folder (written by file_write.cpp).
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "core/device.h"
#include "kernel/file_write.h"
#include "kernel/kernel_state.h"
#include "kernel/storage.h"
#include "win/kernel.h"

namespace gyrola::device {

// File and search handles live in one table, so the type is checked as well as the handle: a
// handle from FindFirstFileW is refused here. The returned pointer keeps the object alive for the
// caller's whole operation, even if the handle is removed from the table meanwhile.
std::shared_ptr<KernelObject> FindFile(HANDLE handle) {
    auto object = Current().kernel->objects.Find(reinterpret_cast<std::uintptr_t>(handle));
    if (!object || !std::holds_alternative<OpenFile>(*object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

// A missing file is told from a missing folder, as on the device.
DWORD OpenError(int error, const std::filesystem::path& path) {
    struct stat st {};
    switch (error) {
        // The host gives the same error for both cases, so the parent decides: if the folder that
        // should hold the file exists, only the file is missing.
        case ENOENT:
            return stat(path.parent_path().c_str(), &st) == 0 ? ERROR_FILE_NOT_FOUND
                                                              : ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
            return ERROR_PATH_NOT_FOUND;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        // A symbolic link as the last path component also ends here, since O_NOFOLLOW makes the
        // open fail on it.
        default:
            return ERROR_ACCESS_DENIED;
    }
}

namespace {

// The size is 0 on failure as well as for an empty file; only `ok` tells them apart.
std::uint64_t FileSize(const OpenFile& file, bool* ok) {
    struct stat st {};
    *ok = fstat(file.fd.get(), &st) == 0;
    return *ok ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

}  // namespace gyrola::device

using namespace gyrola::device;

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES,
                   DWORD creation, DWORD /*flags*/, HANDLE /*templateFile*/) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The storage is read-only to the player: anything that would write or create is refused,
    // except in the program's own folder.
    if ((access & ~GENERIC_READ) != 0 || creation != OPEN_EXISTING) {
        if (const auto own = storage::ToAppDataPath(path)) {
            return CreateAppDataFile(*own, access, creation);
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const auto host = storage::ToHostPath(path);
    if (!host) return INVALID_HANDLE_VALUE;
    // Share modes are not enforced: the host has no mandatory locks, and nothing writes.
    // Non-blocking, so that a FIFO placed in the storage folder cannot hang the open.
    UniqueFd fd(open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) {
        SetLastError(OpenError(errno, *host));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);  // folders and devices are not files to read
        return INVALID_HANDLE_VALUE;
    }
    fcntl(fd.get(), F_SETFL, 0);
    const std::uintptr_t handle =
        Current().kernel->objects.Add(std::make_shared<KernelObject>(OpenFile{std::move(fd)}));
    if (handle == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(handle);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    const auto object = FindFile(file);
    if (!object) return INVALID_FILE_SIZE;
    bool ok = false;
    const std::uint64_t size = FileSize(std::get<OpenFile>(*object), &ok);
    if (!ok) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_SIZE;
    }
    // A file of 5 GiB (0x140000000 bytes) gives 1 here and 0x40000000 as the result. Without
    // `sizeHigh` the upper part is lost.
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

// Only the position kept in OpenFile moves; the host descriptor is not sought, and ReadFile passes
// the position to pread. A target beyond the end is accepted. The high part changes the meaning of
// the low one: a distance of -1 alone steps back one byte, but with a high part of 0 it means
// 4294967295 forward.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    const auto object = FindFile(file);
    if (!object) return INVALID_SET_FILE_POINTER;
    OpenFile& open = std::get<OpenFile>(*object);
    // Without a high part the distance is a signed 32-bit number; with one, the two form a
    // signed 64-bit number.
    const std::int64_t move =
        distanceHigh
            ? static_cast<std::int64_t>(
                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                  static_cast<std::uint32_t>(distance))
            : distance;
    std::int64_t base = 0;
    switch (moveMethod) {
        case FILE_BEGIN:
            break;
        case FILE_CURRENT:
            base = static_cast<std::int64_t>(open.position);
            break;
        case FILE_END: {
            bool ok = false;
            base = static_cast<std::int64_t>(FileSize(open, &ok));
            if (!ok) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_SET_FILE_POINTER;
            }
            break;
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
    }
    // Tested before adding, since signed overflow is undefined. With base 10 and the largest
    // possible move, max - move is 0, and 10 > 0 refuses the call.
    if ((move < 0 && base < std::numeric_limits<std::int64_t>::min() - move) ||
        (move > 0 && base > std::numeric_limits<std::int64_t>::max() - move)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const std::int64_t target = base + move;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // The limit is one below 0xFFFFFFFF because that value is INVALID_SET_FILE_POINTER.
    if (!distanceHigh && target > 0xFFFFFFFE) {
        SetLastError(ERROR_INVALID_PARAMETER);  // not expressible without a high part
        return INVALID_SET_FILE_POINTER;
    }
    // The first change to the object: every failure above leaves the old position in force.
    open.position = static_cast<std::uint64_t>(target);
    if (distanceHigh) *distanceHigh = static_cast<LONG>(open.position >> 32);
    const DWORD low = static_cast<DWORD>(open.position);
    if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);  // told from a failure
    return low;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, OVERLAPPED* overlapped) {
    if (read) *read = 0;
    const auto object = FindFile(file);
    if (!object) return FALSE;
    if (overlapped || (!buffer && toRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    OpenFile& open = std::get<OpenFile>(*object);
    auto* out = static_cast<std::byte*>(buffer);
    DWORD done = 0;
    while (done < toRead) {
        // pread may deliver less than asked, so the loop goes on from there: at position 100 with
        // 50 bytes wanted, a first result of 30 leads to a request for 20 bytes at 130.
        const ssize_t got = pread(open.fd.get(), out + done, toRead - done,
                                  static_cast<off_t>(open.position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Bytes that arrived before the error still count: the position moves past them and
            // the caller learns their number, although the call fails.
            open.position += done;
            if (read) *read = done;
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (got == 0) break;  // the end of the file: a short read still succeeds
        done += static_cast<DWORD>(got);
    }
    open.position += done;
    if (read) *read = done;
    return TRUE;
}

// FindFile keeps search handles out; those are closed by FindClose. Remove is checked too, because
// the handle may have gone between the two calls.
BOOL CloseHandle(HANDLE handle) {
    auto& objects = Current().kernel->objects;
    if (!FindFile(handle) || !objects.Remove(reinterpret_cast<std::uintptr_t>(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
