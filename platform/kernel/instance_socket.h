// The per-user socket of the one-instance server: claiming it, and reaching it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "kernel/kernel_objects.h"

namespace gyrola::device::instance {

/// The socket in the runtime folder `dir`.
std::filesystem::path SocketPath(const std::filesystem::path& dir);

/// Binds and listens on the socket of `dir` unless a live server already holds it. A socket
/// left by a crashed server (nobody accepts on it) is removed and bound again. The check and
/// the bind happen under an exclusive lock on a file beside the socket, so of two starts at
/// once exactly one wins. Nothing, with the reason in `*why` (empty when another server is
/// simply running), when this process is not the server.
std::optional<UniqueFd> ClaimServerSocket(const std::filesystem::path& dir, std::string* why);

/// Removes the socket of a server that has stopped listening, unless another server has
/// taken the name meanwhile.
void ReleaseServerSocket(const std::filesystem::path& dir);

/// A connection to the server of `dir`, when the folder is this user's own and closed to
/// others and the server runs as this user; nothing otherwise.
std::optional<UniqueFd> ConnectToServer(const std::filesystem::path& dir);

/// Whether the peer of a connected socket runs as this user.
bool PeerIsThisUser(int fd);

/// Send and receive timeouts of a connected socket.
void SetTimeouts(int fd, int milliseconds);

}  // namespace gyrola::device::instance
