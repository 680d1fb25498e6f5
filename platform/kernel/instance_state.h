// This process's side of the one-instance protocol: its server, if it serves, and the handles
// of windows found in another player.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "kernel/instance_server.h"
#include "win/types.h"

namespace gyrola::device::instance {

/// Remote window handles: tagged values that no local window handle can take (those are
/// small numbers) and whose low bit is clear, as SetForegroundWindow's "OR 1" form needs.
class RemoteHandles {
  public:
    /// The handle of a server's token; the same token always gets the same handle.
    HWND HandleFor(std::uint64_t token);
    /// The token behind a remote handle (its low bit ignored), or nothing.
    std::optional<std::uint64_t> TokenOf(HWND hwnd) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::uint64_t> tokenBySerial_;
    std::map<std::uint64_t, std::uint64_t> serialByToken_;
    std::uint64_t nextSerial_ = 1;
};

struct InstanceState {
    bool enabled = false;                    // options.singleInstance
    std::filesystem::path dir;               // the runtime folder of the socket
    std::unique_ptr<InstanceServer> server;  // set while this process serves
    RemoteHandles remote;
};

}  // namespace gyrola::device::instance
