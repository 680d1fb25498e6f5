/*
 * Puts the root and player interfaces on the bus at one path and holds the state that the player
 * interface answers from. The root interface replies with constants and passes Raise and Quit on
 * as commands. AddTo has to come first, because it stores the library calls that the callbacks and
 * Show use. Show then compares a new state with the held one, swaps it in and signals the
 * differences. The two functions at the end turn track ids into object paths and back.
 */
#include "host/mpris/mpris_object.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "kernel/debug_trace.h"
#include "win/media.h"

namespace gyrola::device {

namespace {

constexpr std::string_view kTrackPrefix = "/org/gyrola/track/";

// The user data is the pointer that AddTo registered, so the object must stay at its address while
// the bus can call it.
const MprisObject& Object(void* userData) {
    return *static_cast<const MprisObject*>(userData);
}

int AppendTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
               void* userData, sd_bus_error*) {
    // The "b" format reads an int from the variable arguments, hence 1 rather than a bool.
    return Object(userData).sd().sd_bus_message_append(reply, "b", 1);
}

int AppendFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                void* userData, sd_bus_error*) {
    return Object(userData).sd().sd_bus_message_append(reply, "b", 0);
}

// The program takes no URIs or files from outside: both lists are empty.
int AppendNoStrings(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                    void* userData, sd_bus_error*) {
    // For "as" the first argument is the number of strings that follow, so 0 makes an empty array.
    return Object(userData).sd().sd_bus_message_append(reply, "as", 0);
}

int AppendIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                   void* userData, sd_bus_error*) {
    return Object(userData).sd().sd_bus_message_append(reply, "s", "Gyrola");
}

// The name of the installed desktop entry, gyrola.desktop.
int AppendDesktopEntry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                       void* userData, sd_bus_error*) {
    return Object(userData).sd().sd_bus_message_append(reply, "s", "gyrola");
}

int Raise(sd_bus_message* call, void* userData, sd_bus_error*) {
    // The command returns nothing, so the reply says only that it was handed over, not what came
    // of it.
    Object(userData).commands().mediaCommand(WM_MEDIA_RAISE, 0, 0);
    return Object(userData).sd().sd_bus_reply_method_return(call, "");
}

int Quit(sd_bus_message* call, void* userData, sd_bus_error*) {
    Object(userData).commands().mediaCommand(WM_MEDIA_QUIT, 0, 0);
    return Object(userData).sd().sd_bus_reply_method_return(call, "");
}

// Tells clients that the value never changes, so they may cache it; no change signal is sent for
// these properties.
constexpr auto kConst = SD_BUS_VTABLE_PROPERTY_CONST;

// Made on first use: its start names the format of the one library loaded, the same on
// every call.
const sd_bus_vtable* RootTable(const SdBusCalls& sd) {
    // Static because sd-bus keeps a pointer to the table instead of copying it.
    static const sd_bus_vtable table[] = {
        VtableStart(sd),
        SD_BUS_METHOD("Raise", "", "", Raise, 0),
        SD_BUS_METHOD("Quit", "", "", Quit, 0),
        SD_BUS_PROPERTY("CanQuit", "b", AppendTrue, 0, kConst),
        SD_BUS_PROPERTY("CanRaise", "b", AppendTrue, 0, kConst),
        SD_BUS_PROPERTY("HasTrackList", "b", AppendFalse, 0, kConst),
        SD_BUS_PROPERTY("Identity", "s", AppendIdentity, 0, kConst),
        SD_BUS_PROPERTY("DesktopEntry", "s", AppendDesktopEntry, 0, kConst),
        SD_BUS_PROPERTY("SupportedUriSchemes", "as", AppendNoStrings, 0, kConst),
        SD_BUS_PROPERTY("SupportedMimeTypes", "as", AppendNoStrings, 0, kConst),
        SD_BUS_VTABLE_END,
    };
    return table;
}

// Compares the fields that Metadata is built from. A field added there has to be added here too,
// or its change would go unannounced.
bool SameTrack(const MediaState& a, const MediaState& b) {
    return a.trackId == b.trackId && a.lengthUs == b.lengthUs && a.title == b.title &&
           a.artist == b.artist && a.artists == b.artists && a.album == b.album &&
           a.genre == b.genre && a.url == b.url;
}

}  // namespace

MprisObject::MprisObject(MediaCommands commands, std::function<std::uint64_t()> now)
    : commands_(std::move(commands)), now_(std::move(now)) {}

int MprisObject::AddTo(const SdBusCalls& sd, sd_bus* bus) {
    // Set before the registration, as the callbacks reach the library through it.
    sd_ = &sd;
    const int r = sd.sd_bus_add_object_vtable(bus, nullptr, kMprisPath, kMprisRootInterface,
                                              RootTable(sd), this);
    // Null slots leave both registrations to the bus, which drops them when it is freed.
    if (r < 0) return r;
    return sd.sd_bus_add_object_vtable(bus, nullptr, kMprisPath, kMprisPlayerInterface,
                                       MprisPlayerTable(sd), this);
}

void MprisObject::Show(sd_bus* bus, MediaState state) {
    std::vector<const char*> changed;
    // A reference to the held copy, not a snapshot: every comparison has to come before state_ is
    // replaced below.
    const MediaState& was = state_;
    if (state.status != was.status) changed.push_back("PlaybackStatus");
    if (!SameTrack(state, was)) changed.push_back("Metadata");
    if (state.volume != was.volume) changed.push_back("Volume");
    if (state.loop != was.loop) changed.push_back("LoopStatus");
    if (state.shuffle != was.shuffle) changed.push_back("Shuffle");
    if (state.canControl != was.canControl) {
        // One flag answers all five properties, so they change together.
        for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"}) {
            changed.push_back(name);
        }
    }
    // Only a difference counts, not its size: a count going from 3 to 5 between two copies gives
    // one Seeked.
    const bool jumped = state.seekCount != was.seekCount;
    // Replaced before the signals go out, because sd-bus calls the getters to fill in the new
    // values and they read state_.
    state_ = std::move(state);

    if (!changed.empty()) {
        // The call takes a null-terminated list of names.
        changed.push_back(nullptr);
        const int r = sd_->sd_bus_emit_properties_changed_strv(
            bus, kMprisPath, kMprisPlayerInterface, const_cast<char**>(changed.data()));
        if (r < 0) DebugTrace("media control: cannot tell what changed: %s", strerror(-r));
    }
    if (jumped) {
        // The position is worked out as the signal is sent, so time played since the copy was made
        // is included. A failed signal is only traced; the new state stays in force.
        const int r = sd_->sd_bus_emit_signal(bus, kMprisPath, kMprisPlayerInterface, "Seeked", "x",
                                              static_cast<std::int64_t>(Position()));
        if (r < 0) DebugTrace("media control: cannot tell of a jump: %s", strerror(-r));
    }
}

std::string TrackPath(std::uint64_t trackId) {
    return std::string(kTrackPrefix) + std::to_string(trackId);
}

std::uint64_t TrackIdOf(std::string_view path) {
    // Anything but the prefix and a whole decimal number gives 0, the id that stands for no track.
    // "/org/gyrola/track/42" gives 42.
    if (!path.starts_with(kTrackPrefix)) return 0;
    const std::string_view digits = path.substr(kTrackPrefix.size());
    std::uint64_t id = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // Parsing "42x" stops at the x, short of the end, and gives 0; so do no digits, a minus sign
    // and a number too large for 64 bits.
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return id;
}

}  // namespace gyrola::device
