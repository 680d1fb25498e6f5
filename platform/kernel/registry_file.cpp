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

// The whole file, or nothing with errno set.
std::optional<std::string> ReadWhole(const fs::path& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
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
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

bool SyncFolder(const fs::path& dir) {
    UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && fsync(fd.get()) == 0;
}

bool Fail(const fs::path& what, const std::string& reason) {
    std::fprintf(stderr, "gyrola: registry: cannot save %s: %s\n", what.c_str(), reason.c_str());
    return false;
}

}  // namespace

RegKey LoadRegistryFile(const fs::path& dir) {
    RegKey empty;
    empty.name = u"HKEY_CURRENT_USER";
    const fs::path file = dir / kFileName;
    const auto text = ReadWhole(file);
    if (!text) {
        if (errno != ENOENT) MoveAside(dir, std::strerror(errno));
        return empty;
    }
    std::string error;
    auto tree = ReadRegText(*text, &error);
    if (!tree) {
        MoveAside(dir, error);
        return empty;
    }
    return std::move(*tree);
}

bool SaveRegistryFile(const fs::path& dir, std::string_view text,
                      std::optional<std::size_t> failAfterBytes) {
    std::string why;
    if (!EnsurePrivateFolder(dir, false, &why)) return Fail(dir, why);
    std::string temp = (dir / (std::string(kFileName) + ".tmp-XXXXXX")).string();
    UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd) return Fail(temp, std::strerror(errno));
    const bool written = WriteAll(fd.get(), text, failAfterBytes) && fsync(fd.get()) == 0;
    const int writeErrno = errno;
    fd.Reset();
    if (!written) {
        unlink(temp.c_str());
        return Fail(temp, std::strerror(writeErrno));
    }
    const fs::path file = dir / kFileName;
    if (rename(temp.c_str(), file.c_str()) != 0) {
        const int renameErrno = errno;
        unlink(temp.c_str());
        return Fail(file, std::strerror(renameErrno));
    }
    // The new file is in place; a folder that cannot be flushed only weakens its durability.
    if (!SyncFolder(dir)) {
        std::fprintf(stderr, "gyrola: registry: cannot flush %s: %s\n", dir.c_str(),
                     std::strerror(errno));
    }
    return true;
}

}  // namespace gyrola::device
