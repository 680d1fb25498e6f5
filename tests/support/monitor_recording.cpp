#include "support/monitor_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "support/fine_silence/fine_silence.h"

namespace gyrola::test {

namespace {

// The bursts that tell the time of a moment: those of the seconds around it.
constexpr auto kAround = std::chrono::seconds(3);

}  // namespace

MonitorRecording::MonitorRecording(const PulseServer& server, int rate) : rate_(rate) {
    // parec writes into a pipe read here, so that each burst is seen as it comes.
    static int made = 0;
    const auto fifo = server.dir() / ("monitor." + std::to_string(++made));
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + fifo.string());
    // Opened before parec starts, which then finds a reader at once; held open for writing
    // too, so that the reading goes on until parec is ended and this end closed.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    held_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0 || held_ < 0) throw std::runtime_error("cannot open " + fifo.string());
    parec_ = std::make_unique<Process>(
        std::vector<std::string>{"sh", "-c",
                                 "exec parec --raw --device=null.monitor --format=s16le "
                                 "--channels=2 --rate=" +
                                     std::to_string(rate) + " >" + fifo.string()},
        server.ClientEnv(), server.dir());
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    reader_ = std::thread([this, fd] { Read(fd); });
}

MonitorRecording::~MonitorRecording() {
    parec_.reset();
    close(held_);  // the last writer gone, the reading ends
    reader_.join();
}

void MonitorRecording::Read(int fd) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        bytes_.append(buffer, static_cast<std::size_t>(n));
        bursts_.emplace_back(now, bytes_.size() / 4);
    }
    close(fd);
}

bool MonitorRecording::AwaitFrames(double frames) const {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (static_cast<double>(this->frames()) < frames) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::int16_t> MonitorRecording::Samples() const {
    std::lock_guard lock(mutex_);
    std::vector<std::int16_t> samples(bytes_.size() / 4 * 2);
    std::memcpy(samples.data(), bytes_.data(), samples.size() * 2);
    return samples;
}

std::size_t MonitorRecording::frames() const {
    std::lock_guard lock(mutex_);
    return bytes_.size() / 4;
}

double MonitorRecording::FrameAt(Clock::time_point at) const {
    // A burst that ends at frame F, seen at t, was heard up to F less a piece by then: the
    // recording's first frame was heard at t - F / rate + a piece at the latest, and the
    // soonest burst tells it best.
    std::lock_guard lock(mutex_);
    double start = std::numeric_limits<double>::max();
    for (const auto& [when, frames] : bursts_) {
        if (when < at - kAround || when > at + kAround) continue;
        const double t = std::chrono::duration<double>(when - at).count();
        start = std::min(start, t - static_cast<double>(frames) / rate_);
    }
    if (start == std::numeric_limits<double>::max()) return 0;
    return (-start - kFineSilencePieceMs / 1000.0) * rate_;
}

}  // namespace gyrola::test
