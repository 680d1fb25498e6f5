/*
 * Claims, releases and connects to the Unix stream socket by which one player reaches another. A
 * socket file outlives the process that bound it, so a trial connection, not the file's presence,
 * decides whether a server is alive. Claiming and releasing both do this test under the folder's
 * lock, so neither can unlink a socket that another process is just binding. Connecting takes no
 * lock; it checks the folder first and the peer's user last.
 */
#include "kernel/instance_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/folders.h"

namespace gyrola::device::instance {

namespace fs = std::filesystem;

namespace {

std::optional<sockaddr_un> Address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the closing NUL, so a path exactly as long as the array is refused
    // as well.
    if (path.native().size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

UniqueFd StreamSocket() {
    return UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

bool Connect(int fd, const sockaddr_un& address) {
    int result;
    do {
        result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether a server accepts connections on the socket.
bool IsLive(const sockaddr_un& address) {
    UniqueFd probe = StreamSocket();
    return probe && Connect(probe.get(), address);
}

// Holds the lock file of `dir` exclusively while it lives.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& dir)
        : fd_(open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                   0600)) {
        if (!fd_) return;
        int result;
        do {
            result = flock(fd_.get(), LOCK_EX);
        } while (result != 0 && errno == EINTR);
        // An empty descriptor is how held() reports that the lock was not taken; otherwise closing
        // the descriptor in the destructor releases it.
        if (result != 0) fd_.Reset();
    }
    bool held() const { return static_cast<bool>(fd_); }

  private:
    UniqueFd fd_;
};

bool BindAndListen(int fd, const sockaddr_un& address) {
    return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
           listen(fd, 8) == 0;
}

}  // namespace

fs::path SocketPath(const fs::path& dir) {
    return dir / "instance.sock";
}

std::optional<UniqueFd> ClaimServerSocket(const fs::path& dir, std::string* why) {
    why->clear();
    if (!EnsurePrivateFolder(dir, true, why)) return std::nullopt;
    const auto address = Address(SocketPath(dir));
    if (!address) {
        *why = dir.string() + ": path too long for a socket";
        return std::nullopt;
    }
    const FolderLock lock(dir);
    if (!lock.held()) {
        *why = (dir / "instance.lock").string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    UniqueFd fd = StreamSocket();
    if (!fd) {
        *why = std::string("socket: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (BindAndListen(fd.get(), *address)) return fd;
    // The address counts as in use whenever the socket file exists, with or without a listener, so
    // this error alone does not prove that a server runs.
    if (errno != EADDRINUSE) {
        *why = SocketPath(dir).string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (IsLive(*address)) return std::nullopt;  // another player serves: not an error
    // Left behind by a player that crashed: nobody accepts on it any more.
    unlink(SocketPath(dir).c_str());
    // The failed bind left the descriptor unbound, so it can be used again.
    if (BindAndListen(fd.get(), *address)) return fd;
    *why = SocketPath(dir).string() + ": " + std::strerror(errno);
    return std::nullopt;
}

void ReleaseServerSocket(const fs::path& dir) {
    const auto address = Address(SocketPath(dir));
    const FolderLock lock(dir);
    // The caller's own listener must be closed before this, or the probe connects to it and the
    // file stays.
    if (address && lock.held() && !IsLive(*address)) unlink(SocketPath(dir).c_str());
}

std::optional<UniqueFd> ConnectToServer(const fs::path& dir) {
    if (!IsPrivateFolder(dir)) return std::nullopt;
    const auto address = Address(SocketPath(dir));
    UniqueFd fd = StreamSocket();
    if (!address || !fd || !Connect(fd.get(), *address) || !PeerIsThisUser(fd.get())) {
        return std::nullopt;
    }
    return fd;
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == getuid();
}

void SetTimeouts(int fd, int milliseconds) {
    // 1500 ms becomes 1 s and 500000 µs; 0 would mean waiting without limit.
    const timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

}  // namespace gyrola::device::instance
