#include "support/session_bus.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/spawn.h"

namespace gyrola::test {

std::unique_ptr<SessionBus> SessionBus::Start(std::string* why) {
    if (access("/usr/bin/dbus-run-session", X_OK) != 0) {
        *why = "dbus-run-session is not installed";
        return nullptr;
    }
    std::unique_ptr<SessionBus> bus(new SessionBus());
    const auto ready = bus->dir_.path() / "ready";
    const auto log = bus->dir_.path() / "log";
    // The command writes the bus address and its own process id, under a temporary name that
    // it renames, so that a half-written line is never read.
    std::vector<std::string> args = {"dbus-run-session", "--", "sh", "-c",
                                     "printf '%s %s\\n' \"$DBUS_SESSION_BUS_ADDRESS\" $$ > " +
                                         ready.string() + ".part && mv " + ready.string() +
                                         ".part " + ready.string() + " && exec sleep 100000"};
    bus->runner_ = Spawn(args, Environment(), log, log);
    if (bus->runner_ < 0) {
        *why = "dbus-run-session could not be started";
        return nullptr;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        std::ifstream in(ready);
        if (in >> bus->address_ >> bus->holder_) return bus;
        if (waitpid(bus->runner_, nullptr, WNOHANG) == bus->runner_) {
            bus->runner_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    *why = "the session bus did not start: " + text.str();
    return nullptr;
}

SessionBus::~SessionBus() {
    if (holder_ > 0) kill(holder_, SIGTERM);
    if (runner_ <= 0) return;
    // dbus-run-session ends the daemon once its command is gone; it is made to end if not.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(runner_, nullptr, WNOHANG) == runner_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(runner_, SIGKILL);
    waitpid(runner_, nullptr, 0);
}

}  // namespace gyrola::test
