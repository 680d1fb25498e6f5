// The desktop's media controls: the media player object offered on the session bus under
// org.mpris.MediaPlayer2.gyrola, served on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/mpris/media_state.h"
#include "host/mpris/mpris_object.h"
#include "kernel/kernel_objects.h"

namespace gyrola::device {

inline constexpr char kMprisBusName[] = "org.mpris.MediaPlayer2.gyrola";

class MediaService {
  public:
    /// Connects to the session bus (the one at `address`, else the user's) on the service's
    /// thread and offers the object there. With no bus (or no libsystemd to reach it), or with
    /// the name owned by another program (never taken over), the thread ends at once with one
    /// debug trace line.
    MediaService(MediaCommands commands, std::function<std::uint64_t()> now,
                 std::string address = {});
    /// Leaves the bus: the name is released.
    ~MediaService();
    MediaService(const MediaService&) = delete;
    MediaService& operator=(const MediaService&) = delete;

    /// Hands over a copy of what the program plays; safe from any thread. False once the
    /// service has ended (no bus, the name taken, the bus gone).
    bool Publish(MediaState state);

  private:
    void Run();
    /// Waits for the bus or a wake-up; false when the service is to stop.
    bool Wait(const SdBusCalls& sd, sd_bus* bus);
    /// The copy published since the last call, if any.
    std::optional<MediaState> TakePublished();

    MprisObject object_;  // the service thread's own
    std::string address_;
    UniqueFd wake_;  // an eventfd: a copy was published, or the service is to stop
    std::mutex mutex_;
    std::optional<MediaState> published_;  // guarded by mutex_
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace gyrola::device
