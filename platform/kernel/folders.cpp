/*
 * Picks the host folders the device works with and checks that they can be used.
 * HostEnvironment::FromProcess gathers the environment into one struct, and the Choose functions
 * take that struct plus an explicit option, which wins whenever it is not empty. Choosing creates
 * nothing: EnsurePrivateFolder makes folders, and StorageProblem explains why a chosen storage
 * folder cannot be listed. Failures come back as empty paths, empty optionals or message strings.
 */
#include "kernel/folders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace gyrola::device {

namespace fs = std::filesystem;

namespace {

fs::path AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable is rejected here too, because its first character is the terminator and
    // not a slash.
    if (!value || value[0] != '/') return {};
    return value;
}

fs::path HomeFolder() {
    if (fs::path home = AbsoluteEnv("HOME"); !home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a zero result with `found` null, so both are tested. The
    // entry's strings live in `buffer`, and the returned path copies them before it goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

fs::path ConfigHome(const HostEnvironment& env) {
    if (!env.xdgConfigHome.empty()) return env.xdgConfigHome;
    return env.home / ".config";
}

// The value of one `XDG_MUSIC_DIR="..."` line: quotes removed, backslash escapes undone,
// a leading $HOME expanded. Nothing for a value that is not an absolute path.
std::optional<fs::path> ParseDirValue(std::string_view value, const fs::path& home) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Skips the backslash and keeps the character after it, so `a\"b` becomes `a"b`. A lone
        // backslash at the very end has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        text.push_back(value[i]);
    }
    if (std::string_view(text).starts_with("$HOME")) {
        // Five is the length of `$HOME`: with home `/home/u`, `$HOME/Music` becomes `/home/u` plus
        // `/Music`.
        text = home.string() + text.substr(5);
    }
    if (text.empty() || text.front() != '/') return std::nullopt;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // Normalising keeps a trailing slash, and `/home/u/` does not compare equal to `/home/u`. With
    // the slashes stripped first, XdgMusicFolder can recognise a value of `$HOME/` as the home
    // folder.
    return fs::path(text).lexically_normal();
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of an exception.
    return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

HostEnvironment HostEnvironment::FromProcess() {
    HostEnvironment env;
    env.home = HomeFolder();
    env.xdgConfigHome = AbsoluteEnv("XDG_CONFIG_HOME");
    env.xdgRuntimeDir = AbsoluteEnv("XDG_RUNTIME_DIR");
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, both paths stay empty and ChooseStorageFolder passes over
    // them.
    if (!ec) {
        env.exeDir = exe.parent_path();
        // An installed program finds its data relative to itself, wherever it was installed.
        env.installedDemo = (env.exeDir / GYROLA_INSTALLED_DEMO).lexically_normal();
    }
    env.sourceDir = GYROLA_SOURCE_DIR;
    return env;
}

std::optional<fs::path> XdgMusicFolder(const HostEnvironment& env) {
    if (env.home.empty()) return std::nullopt;
    fs::path music = env.home / "Music";
    std::ifstream dirs(ConfigHome(env) / "user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_MUSIC_DIR=";
    // A missing file ends the loop at once and leaves ~/Music. With several usable lines the last
    // one wins.
    for (std::string line; std::getline(dirs, line);) {
        const std::string_view view(line);
        if (!view.starts_with(kKey)) continue;
        const auto value = ParseDirValue(view.substr(kKey.size()), env.home);
        if (value && *value != env.home.lexically_normal()) music = *value;
    }
    if (!IsFolder(music)) return std::nullopt;
    return music;
}

fs::path ChooseStorageFolder(const fs::path& option, const HostEnvironment& env) {
    if (!option.empty()) return option;
    if (auto music = XdgMusicFolder(env)) return *music;
    const fs::path besideExe = env.exeDir / "demo";
    // With an empty exeDir, `besideExe` would be the relative path `demo`, looked up in the
    // current directory.
    if (!env.exeDir.empty() && IsFolder(besideExe)) return besideExe;
    if (IsFolder(env.installedDemo)) return env.installedDemo;
    // The last resort is returned without a check that it exists; StorageProblem can tell.
    return env.sourceDir / "demo";
}

std::string StorageProblem(const fs::path& folder) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is accepted here, unlike in
    // IsPrivateFolder.
    if (stat(folder.c_str(), &st) != 0) {
        return errno == ENOENT ? "no such folder" : std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) return "not a folder";
    // Opening the folder tests read access directly, which the mode from stat does not settle for
    // this process.
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::string("cannot read it: ") + std::strerror(errno);
    closedir(dir);
    return {};
}

fs::path ChooseConfigFolder(const fs::path& option, const HostEnvironment& env) {
    if (!option.empty()) return option;
    return ConfigHome(env) / "gyrola";
}

fs::path ChooseRuntimeFolder(const fs::path& option, const HostEnvironment& env,
                             std::string* problem) {
    if (!option.empty()) return option;
    const fs::path fallback = fs::path("/tmp") / ("gyrola-" + std::to_string(getuid()));
    if (env.xdgRuntimeDir.empty()) return fallback;
    // `*problem` is written only when this test fails, and is otherwise left as the caller set it.
    if (IsPrivateFolder(env.xdgRuntimeDir)) return env.xdgRuntimeDir / "gyrola";
    *problem = "XDG_RUNTIME_DIR " + env.xdgRuntimeDir.string() +
               " is no folder of this user's closed to others; using " + fallback.string();
    return fallback;
}

bool IsPrivateFolder(const fs::path& dir) {
    struct stat st {};
    // The mask covers the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and
    // fails.
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

bool EnsurePrivateFolder(const fs::path& dir, bool privateCheck, std::string* why) {
    // Parents are made 0700 too: the XDG base folders are meant to be private.
    fs::path partial;
    for (const fs::path& part : dir) {
        partial /= part;
        // EEXIST is the normal result for parents already there, starting with `/` itself. mkdir
        // leaves an existing folder's owner and mode unchanged, which is why they are examined
        // afterwards.
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = partial.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    // lstat describes a final symbolic link itself and not its target, so the folder test below
    // turns links away.
    if (lstat(dir.c_str(), &st) != 0) {
        *why = dir.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!privateCheck) return true;
    if (!S_ISDIR(st.st_mode)) {
        *why = dir.string() + ": not a folder (or a symbolic link)";
        return false;
    }
    if (st.st_uid != getuid()) {
        *why = dir.string() + ": owned by another user";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        *why = dir.string() + ": open to other users";
        return false;
    }
    return true;
}

}  // namespace gyrola::device
