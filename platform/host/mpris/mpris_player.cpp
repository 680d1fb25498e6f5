// The player interface, org.mpris.MediaPlayer2.Player: one line per method and property.
// Getters read the published copy; methods and setters only post a command to the player.
#include <cmath>
#include <string>
#include <string_view>

#include "host/mpris/mpris_object.h"
#include "win/media.h"

namespace gyrola::device {

namespace {

const MprisObject& Object(void* userData) {
    return *static_cast<const MprisObject*>(userData);
}

// The bus's property callback around a function that appends a value of the published copy.
template <int (*Append)(sd_bus_message* reply, const MprisObject& object)>
int Get(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userData,
        sd_bus_error*) {
    // Append is a template argument, so each property gets a plain function of its own, which the
    // C table can hold.
    return Append(reply, Object(userData));
}

// The bus's property callback around a function that posts the value a client set.
template <int (*Apply)(sd_bus_message* value, const MprisObject& object, sd_bus_error* error)>
int Set(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userData,
        sd_bus_error* error) {
    // A negative result from Apply goes back to the client as an error, with the text in error
    // when Apply filled it. The setter leaves the published copy alone, so the new value shows
    // only after the player publishes it.
    return Apply(value, Object(userData), error);
}

// A method that posts one application command and returns nothing.
template <short Command>
int Send(sd_bus_message* call, void* userData, sd_bus_error*) {
    Object(userData).commands().appCommand(Command);
    return Object(userData).sd().sd_bus_reply_method_return(call, "");
}

// Stopped leaves the switch by break, so it shares the last return with any value outside the
// enum.
const char* StatusName(MediaState::Status status) {
    switch (status) {
        case MediaState::Status::Playing:
            return "Playing";
        case MediaState::Status::Paused:
            return "Paused";
        case MediaState::Status::Stopped:
            break;
    }
    return "Stopped";
}

// These names must match the ones ApplyLoop accepts, so that a client can write back what it read.
const char* LoopName(MediaState::Loop loop) {
    switch (loop) {
        case MediaState::Loop::Track:
            return "Track";
        case MediaState::Loop::Playlist:
            return "Playlist";
        case MediaState::Loop::None:
            break;
    }
    return "None";
}

int AppendStatus(sd_bus_message* reply, const MprisObject& o) {
    return o.sd().sd_bus_message_append(reply, "s", StatusName(o.state().status));
}

int AppendLoop(sd_bus_message* reply, const MprisObject& o) {
    return o.sd().sd_bus_message_append(reply, "s", LoopName(o.state().loop));
}

int AppendShuffle(sd_bus_message* reply, const MprisObject& o) {
    return o.sd().sd_bus_message_append(reply, "b", o.state().shuffle ? 1 : 0);
}

int AppendVolume(sd_bus_message* reply, const MprisObject& o) {
    return o.sd().sd_bus_message_append(reply, "d", o.state().volume / 100.0);
}

int AppendPosition(sd_bus_message* reply, const MprisObject& o) {
    return o.sd().sd_bus_message_append(reply, "x", static_cast<std::int64_t>(o.Position()));
}

// The rate is always normal speed.
int AppendRate(sd_bus_message* reply, const MprisObject& o) {
    return o.sd().sd_bus_message_append(reply, "d", 1.0);
}

// Play, pause, next, previous and seek act while there are tracks to play.
int AppendCanControlTracks(sd_bus_message* reply, const MprisObject& o) {
    return o.sd().sd_bus_message_append(reply, "b", o.state().canControl ? 1 : 0);
}

int AppendTrue(sd_bus_message* reply, const MprisObject& o) {
    return o.sd().sd_bus_message_append(reply, "b", 1);
}

// xesam:artist: every artist the player named, else its one artist; nothing without one.
int AppendArtists(sd_bus_message* reply, const SdBusCalls& sd, const MediaState& s) {
    if (s.artists.empty() && s.artist.empty()) return 0;
    if (s.artists.empty()) {
        return sd.sd_bus_message_append(reply, "{sv}", "xesam:artist", "as", 1, s.artist.c_str());
    }
    int r = sd.sd_bus_message_open_container(reply, 'e', "sv");
    if (r >= 0) r = sd.sd_bus_message_append(reply, "s", "xesam:artist");
    if (r >= 0) r = sd.sd_bus_message_open_container(reply, 'v', "as");
    if (r >= 0) r = sd.sd_bus_message_open_container(reply, 'a', "s");
    for (const std::string& artist : s.artists) {
        if (r >= 0) r = sd.sd_bus_message_append(reply, "s", artist.c_str());
    }
    for (int open = 3; open > 0 && r >= 0; --open) r = sd.sd_bus_message_close_container(reply);
    return r;
}

// The track's texts as the player names them; a text it has not (an untagged file) is a key
// left out, as the interface has it. Nothing when no track is open.
int AppendMetadata(sd_bus_message* reply, const MprisObject& o) {
    const SdBusCalls& sd = o.sd();
    const MediaState& s = o.state();
    int r = sd.sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r >= 0 && s.trackId != 0) {
        const std::string track = TrackPath(s.trackId);
        const std::int64_t length = s.lengthUs;
        r = sd.sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", track.c_str());
        if (r >= 0) r = sd.sd_bus_message_append(reply, "{sv}", "mpris:length", "x", length);
        if (r >= 0 && !s.title.empty()) {
            r = sd.sd_bus_message_append(reply, "{sv}", "xesam:title", "s", s.title.c_str());
        }
        if (r >= 0) r = AppendArtists(reply, sd, s);
        if (r >= 0 && !s.album.empty()) {
            r = sd.sd_bus_message_append(reply, "{sv}", "xesam:album", "s", s.album.c_str());
        }
        if (r >= 0 && !s.genre.empty()) {
            r = sd.sd_bus_message_append(reply, "{sv}", "xesam:genre", "as", 1, s.genre.c_str());
        }
        if (r >= 0 && !s.url.empty()) {
            r = sd.sd_bus_message_append(reply, "{sv}", "xesam:url", "s", s.url.c_str());
        }
    }
    if (r < 0) return r;
    return sd.sd_bus_message_close_container(reply);
}

int ApplyLoop(sd_bus_message* value, const MprisObject& o, sd_bus_error* error) {
    const char* name = nullptr;
    const int r = o.sd().sd_bus_message_read(value, "s", &name);
    if (r < 0) return r;
    const std::string_view loop = name;
    UINT mode = MEDIA_LOOP_NONE;
    if (loop == "Track") {
        mode = MEDIA_LOOP_TRACK;
    } else if (loop == "Playlist") {
        mode = MEDIA_LOOP_PLAYLIST;
    } else if (loop != "None") {
        return o.sd().sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS,
                                        "LoopStatus is None, Track or Playlist, not \"%s\"", name);
    }
    o.commands().mediaCommand(WM_MEDIA_SETLOOP, mode, 0);
    return 1;
}

int ApplyShuffle(sd_bus_message* value, const MprisObject& o, sd_bus_error*) {
    int shuffle = 0;
    const int r = o.sd().sd_bus_message_read(value, "b", &shuffle);
    if (r < 0) return r;
    o.commands().mediaCommand(WM_MEDIA_SETSHUFFLE, shuffle ? TRUE : FALSE, 0);
    return 1;
}

// 0.0 to 1.0 in whole percent; below is 0, above is 1.0. Not a number is no volume at all:
// refused, rather than taken for silence.
int ApplyVolume(sd_bus_message* value, const MprisObject& o, sd_bus_error* error) {
    double volume = 0;
    const int r = o.sd().sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    if (std::isnan(volume)) {
        return o.sd().sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "Volume is not a number");
    }
    if (volume < 0) volume = 0;
    if (volume > 1) volume = 1;
    o.commands().mediaCommand(WM_MEDIA_SETVOLUME, static_cast<WPARAM>(std::lround(volume * 100)),
                              0);
    return 1;
}

// Only normal speed plays; a rate of 0 pauses, as the interface asks.
int ApplyRate(sd_bus_message* value, const MprisObject& o, sd_bus_error*) {
    double rate = 1;
    const int r = o.sd().sd_bus_message_read(value, "d", &rate);
    if (r < 0) return r;
    if (rate == 0) o.commands().appCommand(APPCOMMAND_MEDIA_PAUSE);
    return 1;
}

int Seek(sd_bus_message* call, void* userData, sd_bus_error*) {
    std::int64_t offsetUs = 0;
    const int r = Object(userData).sd().sd_bus_message_read(call, "x", &offsetUs);
    if (r < 0) return r;
    Object(userData).commands().mediaCommand(WM_MEDIA_SEEK, 0,
                                             static_cast<LPARAM>(offsetUs / 1000));
    return Object(userData).sd().sd_bus_reply_method_return(call, "");
}

// The player checks the track and the range when the command runs, not here: the track may
// change before then.
int SetPosition(sd_bus_message* call, void* userData, sd_bus_error*) {
    const char* track = nullptr;
    std::int64_t positionUs = 0;
    const int r = Object(userData).sd().sd_bus_message_read(call, "ox", &track, &positionUs);
    if (r < 0) return r;
    const std::uint64_t id = TrackIdOf(track);
    if (id != 0 && positionUs >= 0) {
        Object(userData).commands().mediaCommand(WM_MEDIA_SETPOSITION, static_cast<WPARAM>(id),
                                                 static_cast<LPARAM>(positionUs / 1000));
    }
    return Object(userData).sd().sd_bus_reply_method_return(call, "");
}

int OpenUri(sd_bus_message*, void* userData, sd_bus_error* error) {
    return Object(userData).sd().sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED,
                                                  "Gyrola plays the files of its own library only");
}

// Lets sd-bus name the property in PropertiesChanged. Every name that MprisObject::Show lists
// needs this flag in the table, as sd-bus refuses the signal otherwise.
constexpr auto kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;
constexpr auto kConst = SD_BUS_VTABLE_PROPERTY_CONST;

}  // namespace

// Made on first use: its start names the format of the one library loaded, the same on
// every call.
const sd_bus_vtable* MprisPlayerTable(const SdBusCalls& sd) {
    static const sd_bus_vtable table[] = {
        VtableStart(sd),
        SD_BUS_METHOD("Next", "", "", Send<APPCOMMAND_MEDIA_NEXTTRACK>, 0),
        SD_BUS_METHOD("Previous", "", "", Send<APPCOMMAND_MEDIA_PREVIOUSTRACK>, 0),
        SD_BUS_METHOD("Pause", "", "", Send<APPCOMMAND_MEDIA_PAUSE>, 0),
        SD_BUS_METHOD("PlayPause", "", "", Send<APPCOMMAND_MEDIA_PLAY_PAUSE>, 0),
        SD_BUS_METHOD("Stop", "", "", Send<APPCOMMAND_MEDIA_STOP>, 0),
        SD_BUS_METHOD("Play", "", "", Send<APPCOMMAND_MEDIA_PLAY>, 0),
        SD_BUS_METHOD("Seek", "x", "", Seek, 0),
        SD_BUS_METHOD("SetPosition", "ox", "", SetPosition, 0),
        SD_BUS_METHOD("OpenUri", "s", "", OpenUri, 0),
        SD_BUS_SIGNAL("Seeked", "x", 0),
        SD_BUS_PROPERTY("PlaybackStatus", "s", Get<AppendStatus>, 0, kChanges),
        SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", Get<AppendLoop>, Set<ApplyLoop>, 0, kChanges),
        SD_BUS_WRITABLE_PROPERTY("Rate", "d", Get<AppendRate>, Set<ApplyRate>, 0, kChanges),
        SD_BUS_WRITABLE_PROPERTY("Shuffle", "b", Get<AppendShuffle>, Set<ApplyShuffle>, 0,
                                 kChanges),
        SD_BUS_PROPERTY("Metadata", "a{sv}", Get<AppendMetadata>, 0, kChanges),
        SD_BUS_WRITABLE_PROPERTY("Volume", "d", Get<AppendVolume>, Set<ApplyVolume>, 0, kChanges),
        SD_BUS_PROPERTY("Position", "x", Get<AppendPosition>, 0, 0),
        SD_BUS_PROPERTY("MinimumRate", "d", Get<AppendRate>, 0, kConst),
        SD_BUS_PROPERTY("MaximumRate", "d", Get<AppendRate>, 0, kConst),
        SD_BUS_PROPERTY("CanGoNext", "b", Get<AppendCanControlTracks>, 0, kChanges),
        SD_BUS_PROPERTY("CanGoPrevious", "b", Get<AppendCanControlTracks>, 0, kChanges),
        SD_BUS_PROPERTY("CanPlay", "b", Get<AppendCanControlTracks>, 0, kChanges),
        SD_BUS_PROPERTY("CanPause", "b", Get<AppendCanControlTracks>, 0, kChanges),
        SD_BUS_PROPERTY("CanSeek", "b", Get<AppendCanControlTracks>, 0, kChanges),
        SD_BUS_PROPERTY("CanControl", "b", Get<AppendTrue>, 0, kConst),
        SD_BUS_VTABLE_END,
    };
    return table;
}

}  // namespace gyrola::device
