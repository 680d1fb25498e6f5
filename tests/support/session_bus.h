// A private session bus for a test: dbus-run-session with a bus daemon of its own, ended with
// the test.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace gyrola::test {

class SessionBus {
  public:
    /// Starts a bus; null, with the reason in `*why`, when none can start (the caller skips).
    static std::unique_ptr<SessionBus> Start(std::string* why);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    /// Where clients connect: the value for DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return address_; }

  private:
    SessionBus() = default;

    TempDir dir_;
    std::string address_;
    pid_t runner_ = -1;  // dbus-run-session: it ends the daemon when its command ends
    pid_t holder_ = -1;  // that command
};

}  // namespace gyrola::test
