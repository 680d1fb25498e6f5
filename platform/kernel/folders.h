// Where the device keeps its host folders: the storage folder that is its "\", the config
// folder of the registry and the runtime folder of the one-instance socket.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace gyrola::device {

/// The parts of the process environment that choose the folders, read once at boot.
struct HostEnvironment {
    std::filesystem::path home;           // $HOME, else the password database's entry
    std::filesystem::path xdgConfigHome;  // $XDG_CONFIG_HOME when it is absolute
    std::filesystem::path xdgRuntimeDir;  // $XDG_RUNTIME_DIR when it is absolute
    std::filesystem::path exeDir;         // the folder of the running executable
    std::filesystem::path installedDemo;  // where an installation puts the demo library
    std::filesystem::path sourceDir;      // the source tree the device was built from

    static HostEnvironment FromProcess();
};

/// The user's music folder as `xdg-user-dir MUSIC` names it: the XDG_MUSIC_DIR line of
/// user-dirs.dirs with $HOME expanded, else ~/Music; nothing when that folder does not exist.
/// A line naming the home folder itself means "not set", as xdg-user-dirs writes it.
std::optional<std::filesystem::path> XdgMusicFolder(const HostEnvironment& env);

/// `--storage DIR`; else the XDG music folder; else demo/ beside the executable, the installed
/// demo library, or demo/ in the source tree.
std::filesystem::path ChooseStorageFolder(const std::filesystem::path& option,
                                          const HostEnvironment& env);

/// What keeps `folder` from being browsed as the storage folder ("no such folder", "not a
/// folder", or why it cannot be read); empty when it can be.
std::string StorageProblem(const std::filesystem::path& folder);

/// `--config-dir DIR`; else $XDG_CONFIG_HOME/gyrola, or ~/.config/gyrola.
std::filesystem::path ChooseConfigFolder(const std::filesystem::path& option,
                                         const HostEnvironment& env);

/// The runtime folder of the one-instance socket: the option; else $XDG_RUNTIME_DIR/gyrola
/// when $XDG_RUNTIME_DIR is a private folder of this user's (it is never made: the session
/// makes it); else /tmp/gyrola-<uid>. A $XDG_RUNTIME_DIR passed over is said in `*problem`.
std::filesystem::path ChooseRuntimeFolder(const std::filesystem::path& option,
                                          const HostEnvironment& env, std::string* problem);

/// Whether `dir` is a real folder (not a symbolic link) owned by this user and closed to
/// others.
bool IsPrivateFolder(const std::filesystem::path& dir);

/// Creates `dir` (and missing parents) with mode 0700 when missing. With `privateCheck`, also
/// insists that it is a real folder (not a symbolic link) owned by this user and closed to
/// others. False, with the reason in `*why`, when it cannot be used.
bool EnsurePrivateFolder(const std::filesystem::path& dir, bool privateCheck, std::string* why);

}  // namespace gyrola::device
