/*
 * Loads the registry's file and replaces it as a whole. LoadRegistryFile acts on what ReadWhole
 * found: no file gives an empty tree, text goes to ReadRegText, a file that is too large or does
 * not parse goes to MoveAside, and one that cannot be read is marked as kept. The caller must
 * respect that mark, as SaveRegistryFile does not check it. Saving writes, flushes and closes a
 * temporary file, then renames it over the old one, in that order.
 */
#include "kernel/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/folders.h"
#include "kernel/kernel_objects.h"
#include "kernel/reg_text.h"

namespace gyrola::device {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "registry.reg";

// What reading the file found.
struct FileText {
    enum class Kind { Missing, Text, TooLarge, Unreadable } kind;
    std::string text;    // Text: the whole file
    std::string reason;  // Unreadable: why
};

// The whole file, read only when it is a regular file of at most kMaxRegistryBytes. Opened
// without blocking, so that a pipe in its place cannot hold up the start.
FileText ReadWhole(const fs::path& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        // No file, or no folder to hold one.
        if (errno == ENOENT || errno == ENOTDIR) return {FileText::Kind::Missing, {}, {}};
        return {FileText::Kind::Unreadable, {}, std::strerror(errno)};
    }
    struct stat info {};
    // Asked of the open descriptor and not of the path, so the answers are about the very file
    // read below, even if the name passes to another one.
    if (fstat(fd.get(), &info) != 0) return {FileText::Kind::Unreadable, {}, std::strerror(errno)};
    if (!S_ISREG(info.st_mode)) return {FileText::Kind::Unreadable, {}, "not a regular file"};
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxRegistryBytes) {
        return {FileText::Kind::TooLarge, {}, {}};
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        // A read may give less than was asked for, so only 0 means the end of the file.
        const ssize_t got = read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {FileText::Kind::Unreadable, {}, std::strerror(errno)};
        if (got == 0) return {FileText::Kind::Text, std::move(text), {}};
        text.append(buffer, static_cast<std::size_t>(got));
        // It grew while it was read.
        if (text.size() > kMaxRegistryBytes) return {FileText::Kind::TooLarge, {}, {}};
    }
}

// registry.reg.bad-<local time>, with a number added when that name is taken.
fs::path BadName(const fs::path& dir) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string(kFileName) + ".bad-" + stamp;
    fs::path candidate = dir / base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name. The
    // base name is tried first, then the base with -1, -2 and so on. When the status cannot be
    // found out, exists gives false and the loop ends with that name.
    for (int n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
        candidate = dir / (base + "-" + std::to_string(n));
    }
    return candidate;
}

void MoveAside(const fs::path& dir, const std::string& reason) {
    const fs::path file = dir / kFileName;
    const fs::path bad = BadName(dir);
    if (rename(file.c_str(), bad.c_str()) == 0) {
        std::fprintf(stderr, "gyrola: registry: %s: %s; moved to %s, starting empty\n",
                     file.c_str(), reason.c_str(), bad.c_str());
    } else {
        std::fprintf(stderr, "gyrola: registry: %s: %s; cannot move it aside (%s)\n", file.c_str(),
                     reason.c_str(), std::strerror(errno));
    }
}

// Returns false with errno set. A failAfterBytes below the text's size writes that much and then
// fails with EIO: a limit of 10 on 100 bytes leaves 10 in the file. A limit at or above the size
// changes nothing.
bool WriteAll(int fd, std::string_view text, std::optional<std::size_t> failAfterBytes) {
    if (failAfterBytes && *failAfterBytes < text.size()) {
        if (!WriteAll(fd, text.substr(0, *failAfterBytes), std::nullopt)) return false;
        errno = EIO;
        return false;
    }
    while (!text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        // write may take only a part of the text; the rest goes round again.
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// The rename changes an entry of the folder, so the folder itself must be flushed for the new name
// to outlast a crash.
bool SyncFolder(const fs::path& dir) {
    UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && fsync(fd.get()) == 0;
}

// Returns false so that a caller can fill in the problem and leave in one statement.
bool Fail(std::string* problem, const fs::path& what, const std::string& reason) {
    *problem = "gyrola: registry: cannot save " + what.string() + ": " + reason;
    return false;
}

}  // namespace

RegistryFile LoadRegistryFile(const fs::path& dir) {
    RegistryFile loaded;
    // Named before the file is looked at, because the early returns below hand out this root.
    loaded.root.name = u"HKEY_CURRENT_USER";
    const fs::path file = dir / kFileName;
    FileText read = ReadWhole(file);
    switch (read.kind) {
        case FileText::Kind::Missing:
            return loaded;
        case FileText::Kind::Unreadable:
            std::fprintf(stderr,
                         "gyrola: registry: %s: cannot read it (%s); left as it is and not "
                         "written, starting empty\n",
                         file.c_str(), read.reason.c_str());
            loaded.kept = true;
            return loaded;
        case FileText::Kind::TooLarge:
            MoveAside(dir, "larger than " + std::to_string(kMaxRegistryBytes >> 20) + " MB");
            return loaded;
        case FileText::Kind::Text:
            break;
    }
    std::string error;
    auto tree = ReadRegText(read.text, &error);
    if (!tree) {
        MoveAside(dir, error);
        return loaded;
    }
    loaded.root = std::move(*tree);
    return loaded;
}

bool SaveRegistryFile(const fs::path& dir, std::string_view text, std::string* problem,
                      std::optional<std::size_t> failAfterBytes) {
    problem->clear();
    std::string why;
    if (!EnsurePrivateFolder(dir, false, &why)) return Fail(problem, dir, why);
    // In the same folder because rename works only within one file system. mkostemp overwrites the
    // X's in this string, so temp names the real file from then on.
    std::string temp = (dir / (std::string(kFileName) + ".tmp-XXXXXX")).string();
    UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd) return Fail(problem, temp, std::strerror(errno));
    // The data is flushed before the rename; otherwise a crash could leave the final name on a
    // file whose content never reached the disk.
    const bool written = WriteAll(fd.get(), text, failAfterBytes) && fsync(fd.get()) == 0;
    // Closing and unlinking may change errno, so the cause is copied first. It has a meaning only
    // when the write or the flush failed.
    const int writeErrno = errno;
    fd.Reset();
    if (!written) {
        unlink(temp.c_str());
        return Fail(problem, temp, std::strerror(writeErrno));
    }
    const fs::path file = dir / kFileName;
    if (rename(temp.c_str(), file.c_str()) != 0) {
        const int renameErrno = errno;
        unlink(temp.c_str());
        return Fail(problem, file, std::strerror(renameErrno));
    }
    // The new file is in place; a folder that cannot be flushed only weakens its durability.
    if (!SyncFolder(dir)) {
        *problem = "gyrola: registry: cannot flush " + dir.string() + ": " + std::strerror(errno);
    }
    return true;
}

}  // namespace gyrola::device
