// The media player object on the session bus, /org/mpris/MediaPlayer2: the freedesktop media
// player interfaces, answered from the copy the player published. Its commands go to the
// player's main window; it reads no state of the player's own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/mpris/media_state.h"
#include "host/mpris/sd_bus_library.h"
#include "win/types.h"

namespace gyrola::device {

inline constexpr char kMprisPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kMprisRootInterface[] = "org.mpris.MediaPlayer2";
inline constexpr char kMprisPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

/// Where the object's commands go: the player's main window, on its GUI thread.
struct MediaCommands {
    std::function<void(short command)> appCommand;                                 // WM_APPCOMMAND
    std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> mediaCommand;  // WM_MEDIA_*
};

class MprisObject {
  public:
    /// `now` reads the device clock, in milliseconds.
    MprisObject(MediaCommands commands, std::function<std::uint64_t()> now);
    MprisObject(const MprisObject&) = delete;
    MprisObject& operator=(const MprisObject&) = delete;

    /// Adds the root and the player interface to `bus`, opened through `sd`, which the object
    /// calls from now on; a negative errno when it cannot.
    int AddTo(const SdBusCalls& sd, sd_bus* bus);

    /// Answers from `state` from now on, saying nothing: the copy there is when the object
    /// first goes on the bus.
    void Start(MediaState state) { state_ = std::move(state); }

    /// Answers from `state` from now on and tells `bus` what changed: PropertiesChanged naming
    /// the player's properties that differ, then Seeked when the position jumped.
    void Show(sd_bus* bus, MediaState state);

    // What the interfaces' tables read and where their commands go.
    const MediaState& state() const { return state_; }
    std::int64_t Position() const { return state_.PositionAt(now_()); }
    const MediaCommands& commands() const { return commands_; }
    const SdBusCalls& sd() const { return *sd_; }

  private:
    MediaCommands commands_;
    std::function<std::uint64_t()> now_;
    const SdBusCalls* sd_ = nullptr;  // from AddTo on
    MediaState state_;
};

/// The track's object path in Metadata's mpris:trackid, "/org/gyrola/track/ID".
std::string TrackPath(std::uint64_t trackId);
/// The id of a track path; 0 for any other path.
std::uint64_t TrackIdOf(std::string_view path);

/// The player interface's table (mpris_player.cpp); the object is its user data.
const sd_bus_vtable* MprisPlayerTable(const SdBusCalls& sd);

}  // namespace gyrola::device
