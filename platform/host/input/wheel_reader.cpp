#include "host/input/wheel_reader.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/quote.h"

namespace gyrola::device {

namespace {

// epoll's tags: the wake-up, the folders, then each device by its index plus kFirstSource.
constexpr std::uint64_t kWake = 0;
constexpr std::uint64_t kFolders = 1;
constexpr std::uint64_t kFirstSource = 2;

// What a device's path does in its folder that makes the reader look at it again.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM;

bool Watch(int epoll, int fd, std::uint64_t tag) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

WheelReader::WheelReader(std::vector<std::filesystem::path> paths, InputSink input, Report report)
    : report_(std::move(report)),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      inotify_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    Watch(epoll_.get(), wake_.get(), kWake);
    Watch(epoll_.get(), inotify_.get(), kFolders);
    for (auto& path : paths) sources_.emplace_back(std::move(path), input);
    for (size_t i = 0; i < sources_.size(); ++i) {
        Source& source = sources_[i];
        const std::filesystem::path folder =
            source.path.has_parent_path() ? source.path.parent_path() : ".";
        source.watch = inotify_add_watch(inotify_.get(), folder.c_str(), kFolderEvents);
        Open(i);
    }
    thread_ = std::thread([this] { Run(); });
}

WheelReader::~WheelReader() {
    const std::uint64_t one = 1;
    // One write to an eventfd cannot fail short of a full counter, which no one else writes.
    [[maybe_unused]] const ssize_t written = write(wake_.get(), &one, sizeof one);
    thread_.join();
}

void WheelReader::Run() {
    epoll_event events[8];
    for (;;) {
        const int count = epoll_wait(epoll_.get(), events, 8, -1);
        if (count < 0 && errno != EINTR) return;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t tag = events[i].data.u64;
            if (tag == kWake) return;
            if (tag == kFolders) {
                FolderChanged();
            } else {
                Read(static_cast<size_t>(tag - kFirstSource));
            }
        }
    }
}

void WheelReader::Open(size_t index, bool afterEnd) {
    Source& source = sources_[index];
    Close(source);
    UniqueFd fd(open(source.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const int error = errno;
    // A plain file or a folder opens, but cannot be waited on.
    const bool waitable = fd && Watch(epoll_.get(), fd.get(), kFirstSource + index);
    if (!waitable) {
        // A FIFO's writer that left may have taken its path away too: it comes back through
        // the folder, as a device does.
        if (source.said || (afterEnd && error == ENOENT)) return;
        source.said = true;
        std::string line = "cannot read the wheel device " + Quoted(source.path.string()) + ": ";
        if (fd) {
            line += "it is a plain file or a folder, not a device";
        } else if (error == EACCES || error == EPERM) {
            line += std::strerror(error);
            line += " (input devices are for the 'input' group: add the user to it)";
        } else {
            line += std::strerror(error);
            line += source.watch < 0
                        ? " (its folder cannot be watched, so it is not looked for again)"
                        : " (it is opened when it appears)";
        }
        report_(line);
        return;
    }
    // The device's events are the face's alone: SDL, which reads the console's input devices
    // itself, does not see them twice. A FIFO standing in for one takes no grab.
    ioctl(fd.get(), EVIOCGRAB, 1);
    for (const int axis : {ABS_X, ABS_WHEEL}) {
        input_absinfo info{};
        if (ioctl(fd.get(), EVIOCGABS(axis), &info) == 0) {
            source.decoder.SetRange(axis, {info.minimum, info.maximum});
        }
    }
    source.decoder.Reopened();
    source.fd = std::move(fd);
}

void WheelReader::Close(Source& source) {
    // Closing the descriptor takes it out of the epoll set.
    source.fd.Reset();
    source.unread.clear();
}

void WheelReader::Read(size_t index) {
    Source& source = sources_[index];
    char buffer[64 * sizeof(input_event)];
    for (;;) {
        const ssize_t got = read(source.fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return;
        if (got <= 0) {
            // The device went away (ENODEV), or the FIFO standing for it lost its writer:
            // a device comes back through its folder, a FIFO takes a writer again at once.
            const bool ended = got == 0;
            Close(source);
            if (ended) Open(index, true);
            return;
        }
        source.unread.append(buffer, static_cast<size_t>(got));
        size_t used = 0;
        for (; source.unread.size() - used >= sizeof(input_event); used += sizeof(input_event)) {
            input_event event;
            std::memcpy(&event, source.unread.data() + used, sizeof event);
            source.decoder.Feed(event);
        }
        source.unread.erase(0, used);
    }
}

void WheelReader::FolderChanged() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(inotify_.get(), buffer, sizeof buffer);
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::string_view name = event->len ? event->name : "";
            for (size_t i = 0; i < sources_.size(); ++i) {
                Source& source = sources_[i];
                if (source.watch != event->wd || source.path.filename().native() != name) continue;
                if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    Close(source);
                } else if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                    Open(i);  // a new device, or a new node in the old one's place
                } else if (!source.fd) {
                    Open(i);  // its permissions changed: perhaps it can be read now
                }
            }
        }
    }
}

}  // namespace gyrola::device
