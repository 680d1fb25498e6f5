/*
 * Serves the media player object from one thread, which opens the bus connection and makes the
 * calls on it. Publish leaves the newest state in a slot under the mutex and writes the eventfd;
 * the thread's loop takes it from there, has the object announce it, handles the bus's messages
 * and sleeps in poll when nothing is left. The destructor uses the same eventfd to end the loop.
 * Once ended_ is set, whether after a failed start or a lost bus, Publish turns states away.
 */
#include "host/mpris/media_service.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

#include "kernel/debug_trace.h"

namespace gyrola::device {

namespace {

constexpr std::uint64_t kCallTimeoutUs = 5'000'000;  // for the bus daemon to answer a call

// The close function is a pointer taken from the library loaded at run time, so the deleter has to
// carry it.
struct CloseBus {
    decltype(&::sd_bus_flush_close_unref) close;
    void operator()(sd_bus* bus) const { close(bus); }
};
using Bus = std::unique_ptr<sd_bus, CloseBus>;

// The session bus at `address`, else the user's; a negative errno when it cannot be had.
int OpenBus(const SdBusCalls& sd, const std::string& address, Bus& bus) {
    sd_bus* opened = nullptr;
    if (address.empty()) {
        const int r = sd.sd_bus_open_user(&opened);
        bus.reset(opened);
        return r;
    }
    int r = sd.sd_bus_new(&opened);
    // Owned before the remaining steps, so a failure in one of them still releases the connection.
    bus.reset(opened);
    if (r >= 0) r = sd.sd_bus_set_address(opened, address.c_str());
    // Makes sd_bus_start register with the bus daemon; without it the connection has no bus name
    // and cannot request one.
    if (r >= 0) r = sd.sd_bus_set_bus_client(opened, 1);
    if (r >= 0) r = sd.sd_bus_start(opened);
    return r;
}

// The clock that sd-bus deadlines are measured on; another one would make PollTimeout's
// subtraction meaningless.
std::uint64_t MonotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

// Milliseconds until the bus's absolute deadline; -1 when it has none.
int PollTimeout(const SdBusCalls& sd, sd_bus* bus) {
    std::uint64_t until = UINT64_MAX;
    if (sd.sd_bus_get_timeout(bus, &until) < 0 || until == UINT64_MAX) return -1;
    const std::uint64_t now = MonotonicUs();
    if (until <= now) return 0;
    // Rounded up, so 1500 us left gives 2 ms and 1 us gives 1 ms. Rounding down would give 0 just
    // before the deadline, and the loop would spin until it passed.
    return static_cast<int>(std::min<std::uint64_t>((until - now + 999) / 1000, INT_MAX));
}

}  // namespace

// The thread is the last member, so everything Run touches is built before it starts.
MediaService::MediaService(MediaCommands commands, std::function<std::uint64_t()> now,
                           std::string address)
    : object_(std::move(commands), std::move(now)),
      address_(std::move(address)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { Run(); }) {}

MediaService::~MediaService() {
    // Set before the wake-up, so that the woken thread finds it. The join then keeps the members
    // alive until Run has returned.
    stopping_ = true;
    const std::uint64_t one = 1;
    while (write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

bool MediaService::Publish(MediaState state) {
    if (ended_) return false;
    {
        std::lock_guard lock(mutex_);
        // Replaces a copy not yet taken: of two states published in quick succession, only the
        // later may be shown.
        published_ = std::move(state);
    }
    // Written after the copy is stored, so a thread woken by it finds the state.
    const std::uint64_t one = 1;
    while (write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    return true;
}

std::optional<MediaState> MediaService::TakePublished() {
    std::lock_guard lock(mutex_);
    std::optional<MediaState> taken = std::move(published_);
    // Moving from an optional leaves it engaged; without the reset the next call would return a
    // hollowed-out state.
    published_.reset();
    return taken;
}

void MediaService::Run() {
    std::string why;
    const SdBusCalls* sd = LoadSdBus(&why);
    if (!sd) {
        DebugTrace("media control: %s; the desktop's media controls are off", why.c_str());
        ended_ = true;
        return;
    }
    Bus bus(nullptr, CloseBus{sd->sd_bus_flush_close_unref});
    int r = wake_ ? OpenBus(*sd, address_, bus) : -EMFILE;
    if (r < 0) {
        DebugTrace("media control: no session bus (%s); the desktop's media controls are off",
                   strerror(-r));
        ended_ = true;
        return;
    }
    sd->sd_bus_set_method_call_timeout(bus.get(), kCallTimeoutUs);
    // The object goes on the bus before the name is requested, so a client that sees the name
    // appear finds the object there. Flags of 0 neither replace an owner nor queue behind it: a
    // taken name comes back as -EEXIST.
    r = object_.AddTo(*sd, bus.get());
    if (r >= 0) r = sd->sd_bus_request_name(bus.get(), kMprisBusName, 0);
    if (r < 0) {
        if (r == -EEXIST) {
            DebugTrace("media control: %s belongs to another program; it is left alone",
                       kMprisBusName);
        } else {
            DebugTrace("media control: cannot offer %s (%s)", kMprisBusName, strerror(-r));
        }
        ended_ = true;
        return;
    }
    // A state published during the connection becomes the starting copy, without change signals.
    if (auto first = TakePublished()) object_.Start(std::move(*first));
    while (!stopping_) {
        if (auto state = TakePublished()) object_.Show(bus.get(), std::move(*state));
        r = sd->sd_bus_process(bus.get(), nullptr);
        if (r < 0) {
            DebugTrace("media control: the session bus went away (%s)", strerror(-r));
            break;
        }
        // A positive result means that a step was processed and more may be waiting, so the loop
        // goes round without sleeping. A state published after the take above is not missed: its
        // eventfd write makes the poll return at once.
        if (r == 0 && !Wait(*sd, bus.get())) break;
    }
    ended_ = true;
}

bool MediaService::Wait(const SdBusCalls& sd, sd_bus* bus) {
    // Asked anew for each wait, since the events wanted depend on whether output is still queued.
    const int events = sd.sd_bus_get_events(bus);
    if (events < 0) return false;
    pollfd fds[2] = {{sd.sd_bus_get_fd(bus), static_cast<short>(events), 0},
                     {wake_.get(), POLLIN, 0}};
    if (poll(fds, 2, PollTimeout(sd, bus)) < 0 && errno != EINTR) return false;
    if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        // One read sets the counter back to 0, however many writes it has gathered. Left unread,
        // it would keep every later poll from sleeping.
        while (read(wake_.get(), &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    return !stopping_;
}

}  // namespace gyrola::device
