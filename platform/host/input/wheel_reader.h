// Rotary encoders, click wheels and button boards read from their Linux input devices
// (/dev/input/eventN) on a thread of their own, which waits on the devices and hands what they
// ask for to the face as input, posted to the GUI thread. A device that goes away is opened
// again when its path comes back.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/input/wheel_events.h"
#include "kernel/kernel_objects.h"

namespace gyrola::device {

class WheelReader {
  public:
    /// Where the reader says a device it cannot read: once for each, in one line.
    using Report = std::function<void(const std::string& line)>;

    /// Opens each of `paths` (those that cannot be opened are said through `report`, and tried
    /// again when their folder shows them anew) and starts reading them into `input`; its calls
    /// come from the reader's thread.
    WheelReader(std::vector<std::filesystem::path> paths, InputSink input, Report report);
    /// Stops the thread: no input comes after this returns.
    ~WheelReader();
    WheelReader(const WheelReader&) = delete;
    WheelReader& operator=(const WheelReader&) = delete;

  private:
    struct Source {
        Source(std::filesystem::path p, const InputSink& input)
            : path(std::move(p)), decoder(input) {}

        std::filesystem::path path;
        WheelDecoder decoder;
        UniqueFd fd;         // open while the device is there
        int watch = -1;      // the inotify watch on its folder; -1: none could be made
        std::string unread;  // the start of an event whose rest has not come yet
        bool said = false;   // a failure to open it was reported
    };

    void Run();
    /// Opens the device, or says once why it cannot; nothing is said for a path gone at the
    /// device's end (`afterEnd`).
    void Open(size_t index, bool afterEnd = false);
    void Close(Source& source);
    /// Reads what the device has; on its end (a FIFO's writer gone) it is opened again.
    void Read(size_t index);
    void FolderChanged();

    Report report_;
    UniqueFd epoll_;
    UniqueFd wake_;     // an eventfd: the reader is to stop
    UniqueFd inotify_;  // the devices' folders
    std::vector<Source> sources_;
    std::thread thread_;
};

}  // namespace gyrola::device
