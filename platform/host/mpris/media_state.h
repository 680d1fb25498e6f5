// What the program plays, as the desktop's media controls show it: the copy the player hands
// the device (PublishMediaInfo), in the desktop's terms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gyrola::device {

struct MediaState {
    enum class Status { Stopped, Playing, Paused };
    enum class Loop { None, Track, Playlist };

    Status status = Status::Stopped;
    std::uint64_t trackId = 0;     // differs for every track played; 0: no track
    std::int64_t lengthUs = 0;     // the track's length
    std::int64_t positionUs = 0;   // the play position at positionAt
    std::uint64_t positionAt = 0;  // device time in milliseconds
    std::uint32_t seekCount = 0;   // raised at every jump of the position
    int volume = 0;                // percent
    Loop loop = Loop::None;
    bool shuffle = false;
    bool canControl = false;  // there are tracks: play, pause, next, previous, seek act
    std::string title;        // UTF-8, as are the other texts
    std::string artist;
    std::vector<std::string> artists;  // every artist when the program names them; empty: artist
    std::string album;
    std::string genre;
    std::string url;  // file:// URI of the track's file; empty with none

    /// The play position at device time `now`: it runs on from positionAt while playing,
    /// never past the track's length.
    std::int64_t PositionAt(std::uint64_t now) const;

    bool operator==(const MediaState&) const = default;
};

}  // namespace gyrola::device
