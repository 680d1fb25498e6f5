// Writing the files of the program's own folder ("\Application Data", the config folder):
// CreateFileW's writing opens, WriteFile, FlushFileBuffers, MoveFileExW and DeleteFileW.
#include "kernel/file_write.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/device.h"
#include "kernel/kernel_state.h"
#include "kernel/storage.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {

// The host path of a file of the program's own folder; else nothing, with the last error
// saying why: a storage file is not the program's to change.
std::optional<std::filesystem::path> OwnFile(LPCWSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    // The error set here stays in place, since each caller returns at once when it gets nothing.
    auto own = storage::ToAppDataPath(path);
    if (!own) SetLastError(ERROR_ACCESS_DENIED);
    return own;
}

// A rename changes the folder, not the file, so only an fsync on the folder itself puts it on the
// disk. Folders cannot be opened for writing; a read-only descriptor is enough for fsync.
bool SyncFolder(const std::filesystem::path& folder) {
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && fsync(fd.get()) == 0;
}

DWORD WriteError(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EBADF:
            return ERROR_ACCESS_DENIED;  // opened for reading only
        default:
            return ERROR_WRITE_FAULT;
    }
}

}  // namespace

HANDLE CreateAppDataFile(const std::filesystem::path& host, DWORD access, DWORD creation) {
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    if ((access & ~(GENERIC_READ | GENERIC_WRITE)) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
    // OpenError turns that into ERROR_ACCESS_DENIED. Access 0 opens for reading, like
    // GENERIC_READ.
    int flags = O_CLOEXEC | O_NOFOLLOW | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    switch (creation) {
        case CREATE_NEW:
            // With O_EXCL the test and the creation are one step; an existing name gives EEXIST,
            // reported below as ERROR_FILE_EXISTS.
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case OPEN_EXISTING:
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    // Whether it was there before: CREATE_ALWAYS and OPEN_ALWAYS say so, as on Win32.
    struct stat before {};
    // Must run before the open, which may itself create the file.
    const bool existed = lstat(host.c_str(), &before) == 0;
    UniqueFd fd(open(host.c_str(), flags, 0600));
    if (!fd) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : OpenError(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    // An open can also succeed on a FIFO or a device. Only regular files become handles, because
    // the other calls rely on st_size and on reads and writes at explicit offsets.
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const std::uintptr_t handle =
        Current().kernel->objects.Add(std::make_shared<KernelObject>(OpenFile{std::move(fd)}));
    if (handle == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    const bool tellsExisting = creation == CREATE_ALWAYS || creation == OPEN_ALWAYS;
    // Set on success too: CREATE_ALWAYS over an existing file returns a valid handle and
    // ERROR_ALREADY_EXISTS, so the last error alone does not mean failure.
    SetLastError(tellsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace gyrola::device

using namespace gyrola::device;

// Writes at the position kept in OpenFile, which ReadFile and SetFilePointer share; pwrite leaves
// the host's own file offset alone. Writing zero bytes succeeds, even with a null buffer.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
               OVERLAPPED* overlapped) {
    if (written) *written = 0;
    const auto object = FindFile(file);
    if (!object) return FALSE;
    if (overlapped || (!buffer && toWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    OpenFile& open = std::get<OpenFile>(*object);
    const auto* in = static_cast<const std::byte*>(buffer);
    DWORD done = 0;
    // pwrite may take less than asked: if 4096 of 10000 bytes go out, the next round writes 5904
    // at position + 4096.
    while (done < toWrite) {
        const ssize_t put = pwrite(open.fd.get(), in + done, toWrite - done,
                                   static_cast<off_t>(open.position + done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            const int error = errno;
            // Bytes written before the failure count: the position moves past them and `written`
            // reports them, so that the two agree.
            open.position += done;
            if (written) *written = done;
            SetLastError(WriteError(error));
            return FALSE;
        }
        done += static_cast<DWORD>(put);
    }
    open.position += done;
    if (written) *written = done;
    return TRUE;
}

// Covers the file's contents. MoveFileExW syncs only the folder, so a program that replaces a file
// safely flushes the new one before moving it.
BOOL FlushFileBuffers(HANDLE file) {
    const auto object = FindFile(file);
    if (!object) return FALSE;
    if (fsync(std::get<OpenFile>(*object).fd.get()) != 0) {
        SetLastError(WriteError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR replacement, DWORD flags) {
    if ((flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto from = OwnFile(existing);
    if (!from) return FALSE;
    const auto to = OwnFile(replacement);
    if (!to) return FALSE;
    struct stat st {};
    // Looked up first so that a missing source gets its own error, file or folder; the rename
    // below tells only an existing target from everything else.
    if (lstat(from->c_str(), &st) != 0) {
        SetLastError(OpenError(errno, *from));
        return FALSE;
    }
    // Both lie in the one folder, so the rename is atomic: the replaced file is either the old
    // or the new one, whenever the machine stops.
    const unsigned how = (flags & MOVEFILE_REPLACE_EXISTING) ? 0u : RENAME_NOREPLACE;
    // RENAME_NOREPLACE lets the kernel refuse an existing target within the rename itself, leaving
    // no gap between a check and the move.
    if (renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), how) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Write-through: the move itself is on the disk before the call returns.
    if ((flags & MOVEFILE_WRITE_THROUGH) && !SyncFolder(to->parent_path())) {
        // The rename has already taken effect here: after this FALSE the file is found under its
        // new name.
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
    const auto own = OwnFile(path);
    if (!own) return FALSE;
    struct stat st {};
    // lstat does not follow links, so a link to a folder is not refused and unlink removes the
    // link itself. If lstat fails, unlink fails too and supplies the error.
    if (lstat(own->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(own->c_str()) != 0) {
        SetLastError(OpenError(errno, *own));
        return FALSE;
    }
    return TRUE;
}
