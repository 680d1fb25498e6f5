/*
 * Talks to the player over one sd-bus connection, which the constructor opens and leaves null on
 * failure; the bus calls test for that first. Property readers unpack the reply that Get fetches,
 * and a Message releases it. Call and Set forward variadic arguments and turn the outcome into an
 * error name. Signals are taken in only while NextSignal processes the bus: sd-bus then runs
 * OnSignal, which queues them in heard_, and NextSignal hands out the oldest. Listen therefore has
 * to come before the signals a test waits for.
 */
#include "support/mpris_client.h"

#include <cstdarg>
#include <thread>

namespace gyrola::test {

namespace {

constexpr char kPath[] = "/org/mpris/MediaPlayer2";

struct Error {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~Error() { sd_bus_error_free(&error); }
    // A result of 0 or more is success and gives an empty string. A failure gives the D-Bus
    // error's name if one was filled in, else the errno: -110 becomes "errno 110".
    std::string Name(int r) const {
        if (r >= 0) return {};
        return error.name ? error.name : "errno " + std::to_string(-r);
    }
};

// Holds one reference to a reply and drops it on every way out; the unref takes null, so a failed
// read needs no check.
struct Message {
    sd_bus_message* m = nullptr;
    ~Message() { sd_bus_message_unref(m); }
};

// One metadata value as text; false when it cannot be read.
bool ReadVariantText(sd_bus_message* m, std::string& text) {
    // The value lies in a variant, which opens only with its contents' signature; peeking tells
    // that without moving the read position.
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(m, &type, &contents) < 0 || type != 'v') return false;
    if (sd_bus_message_enter_container(m, 'v', contents) < 0) return false;
    const std::string inner = contents;
    int r = 0;
    if (inner == "s" || inner == "o") {
        const char* s = nullptr;
        r = sd_bus_message_read_basic(m, inner[0], &s);
        // The string belongs to the message, so it is copied while the reply is still held.
        if (r >= 0) text = s;
    } else if (inner == "x") {
        std::int64_t x = 0;
        r = sd_bus_message_read_basic(m, 'x', &x);
        if (r >= 0) text = std::to_string(x);
    } else if (inner == "as") {
        r = sd_bus_message_enter_container(m, 'a', "s");
        const char* s = nullptr;
        if (r >= 0 && sd_bus_message_read_basic(m, 's', &s) > 0) text = s;
        // Reads the remaining strings away, since sd-bus refuses to leave an array with elements
        // unread; of "A" and "B" the text stays "A".
        while (r >= 0 && sd_bus_message_read_basic(m, 's', &s) > 0) {
        }
        if (r >= 0) r = sd_bus_message_exit_container(m);
    } else {
        // Another type is stepped over whole and shown by its signature: a double gives "(d)".
        r = sd_bus_message_skip(m, contents);
        text = "(" + inner + ")";
    }
    return r >= 0 && sd_bus_message_exit_container(m) >= 0;
}

}  // namespace

MprisClient::MprisClient(const std::string& address) {
    if (sd_bus_new(&bus_) < 0) return;
    if (sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
        sd_bus_start(bus_) < 0) {
        // The unref returns null, so a half-opened connection counts as none from here on.
        bus_ = sd_bus_flush_close_unref(bus_);
    }
}

MprisClient::~MprisClient() {
    // The slots go before the bus: each holds a reference to it, and their callback points at this
    // object.
    sd_bus_slot_unref(seeked_);
    sd_bus_slot_unref(changed_);
    sd_bus_flush_close_unref(bus_);
}

bool MprisClient::WaitForPlayer(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        // Asked before the clock is looked at, so even a zero timeout tries once.
        if (!OwnerOf(kPlayerName).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

std::string MprisClient::OwnerOf(const char* name) {
    if (!bus_) return {};
    Error error;
    Message reply;
    const int r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetNameOwner", &error.error, &reply.m,
                                     "s", name);
    const char* owner = nullptr;
    // A name without an owner comes back as an error reply, not as an empty string, so it ends
    // here too.
    if (r < 0 || sd_bus_message_read(reply.m, "s", &owner) < 0) return {};
    return owner;
}

bool MprisClient::Own(const char* name) {
    // Without flags the request neither queues for a name another client owns nor takes it over:
    // it fails. So does asking again for a name already held.
    return bus_ && sd_bus_request_name(bus_, name, 0) >= 0;
}

// The reply stands inside the property's variant already, so callers read the value directly; a
// value of another type than `type` gives null. The caller owns the reply and has to unref it.
sd_bus_message* MprisClient::Get(const char* interface, const char* property, const char* type) {
    if (!bus_) return nullptr;
    Error error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_get_property(bus_, kPlayerName, kPath, interface, property, &error.error, &reply,
                            type) < 0) {
        return nullptr;
    }
    return reply;
}

std::optional<std::string> MprisClient::String(const char* interface, const char* property) {
    Message reply{Get(interface, property, "s")};
    const char* s = nullptr;
    if (!reply.m || sd_bus_message_read(reply.m, "s", &s) < 0) return std::nullopt;
    return std::string(s);
}

// Joins the strings with commas: "a" and "b" give "a,b". An empty array gives an empty text, while
// a failed read gives nothing.
std::optional<std::string> MprisClient::StringArrayText(const char* interface,
                                                        const char* property) {
    Message reply{Get(interface, property, "as")};
    if (!reply.m || sd_bus_message_enter_container(reply.m, 'a', "s") < 0) return std::nullopt;
    std::string text;
    for (const char* s = nullptr; sd_bus_message_read_basic(reply.m, 's', &s) > 0;) {
        text += std::string(text.empty() ? "" : ",") + s;
    }
    return text;
}

std::optional<double> MprisClient::Double(const char* interface, const char* property) {
    Message reply{Get(interface, property, "d")};
    double d = 0;
    if (!reply.m || sd_bus_message_read(reply.m, "d", &d) < 0) return std::nullopt;
    return d;
}

std::optional<std::int64_t> MprisClient::Int64(const char* interface, const char* property) {
    Message reply{Get(interface, property, "x")};
    std::int64_t x = 0;
    if (!reply.m || sd_bus_message_read(reply.m, "x", &x) < 0) return std::nullopt;
    return x;
}

std::optional<bool> MprisClient::Bool(const char* interface, const char* property) {
    Message reply{Get(interface, property, "b")};
    // sd-bus stores a "b" as an int, so reading into a bool would write past it.
    int b = 0;
    if (!reply.m || sd_bus_message_read(reply.m, "b", &b) < 0) return std::nullopt;
    return b != 0;
}

std::map<std::string, std::string> MprisClient::Metadata() {
    std::map<std::string, std::string> entries;
    Message reply{Get(kPlayer, "Metadata", "a{sv}")};
    if (!reply.m || sd_bus_message_enter_container(reply.m, 'a', "{sv}") < 0) return entries;
    // Entering gives 0 at the array's end, which stops the loop. An entry that cannot be read
    // stops it as well, and those before it are kept.
    while (sd_bus_message_enter_container(reply.m, 'e', "sv") > 0) {
        const char* key = nullptr;
        std::string text;
        if (sd_bus_message_read_basic(reply.m, 's', &key) < 0 || !ReadVariantText(reply.m, text) ||
            sd_bus_message_exit_container(reply.m) < 0) {
            break;
        }
        entries[key] = text;
    }
    return entries;
}

std::vector<std::string> MprisClient::MetadataStrings(const std::string& key) {
    std::vector<std::string> strings;
    Message reply{Get(kPlayer, "Metadata", "a{sv}")};
    if (!reply.m || sd_bus_message_enter_container(reply.m, 'a', "{sv}") < 0) return strings;
    while (sd_bus_message_enter_container(reply.m, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read_basic(reply.m, 's', &name) < 0) break;
        if (name != key) {
            // The value of another key has to be skipped and its entry left, or the next entry
            // could not be entered.
            if (sd_bus_message_skip(reply.m, "v") < 0 ||
                sd_bus_message_exit_container(reply.m) < 0) {
                break;
            }
            continue;
        }
        // An entry that is not an array of strings fails to open here, and the result stays empty.
        if (sd_bus_message_enter_container(reply.m, 'v', "as") < 0 ||
            sd_bus_message_enter_container(reply.m, 'a', "s") < 0) {
            break;
        }
        for (const char* s = nullptr; sd_bus_message_read_basic(reply.m, 's', &s) > 0;) {
            strings.push_back(s);
        }
        break;
    }
    return strings;
}

// sd-bus takes each argument by its letter in `types`, so its width has to match: an "x" needs a
// std::int64_t, not a plain int. What the method returns is dropped.
std::string MprisClient::Call(const char* interface, const char* method, const char* types, ...) {
    if (!bus_) return "no bus";
    Error error;
    Message reply;
    va_list args;
    va_start(args, types);
    const int r = sd_bus_call_methodv(bus_, kPlayerName, kPath, interface, method, &error.error,
                                      &reply.m, types, args);
    va_end(args);
    return error.Name(r);
}

std::string MprisClient::Set(const char* property, const char* type, ...) {
    if (!bus_) return "no bus";
    Error error;
    va_list args;
    va_start(args, type);
    const int r =
        sd_bus_set_propertyv(bus_, kPlayerName, kPath, kPlayer, property, &error.error, type, args);
    va_end(args);
    return error.Name(r);
}

bool MprisClient::Listen() {
    if (!bus_) return false;
    // Both matches keep `this` for the callback, so the client must stay alive and in place while
    // they stand. Each call waits for the bus to accept its match.
    return sd_bus_match_signal(bus_, &seeked_, kPlayerName, kPath, kPlayer, "Seeked", OnSignal,
                               this) >= 0 &&
           sd_bus_match_signal(bus_, &changed_, kPlayerName, kPath,
                               "org.freedesktop.DBus.Properties", "PropertiesChanged", OnSignal,
                               this) >= 0;
}

int MprisClient::OnSignal(sd_bus_message* m, void* client, sd_bus_error*) {
    Signal signal;
    signal.member = sd_bus_message_get_member(m);
    if (signal.member == "Seeked") {
        sd_bus_message_read(m, "x", &signal.position);
    } else {
        const char* interface = nullptr;
        // The body holds an interface, the changed properties with their values, then the names of
        // invalidated ones; only the changed ones' names are kept.
        if (sd_bus_message_read(m, "s", &interface) >= 0 &&
            sd_bus_message_enter_container(m, 'a', "{sv}") >= 0) {
            while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
                const char* name = nullptr;
                if (sd_bus_message_read_basic(m, 's', &name) < 0) break;
                signal.names.emplace_back(name);
                sd_bus_message_skip(m, "v");
                sd_bus_message_exit_container(m);
            }
        }
    }
    static_cast<MprisClient*>(client)->heard_.push_back(std::move(signal));
    return 0;
}

std::optional<MprisClient::Signal> MprisClient::NextSignal(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (bus_ && heard_.empty()) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) break;
        // Something was handled, though perhaps not a signal: heard_ is looked at again and the
        // rest processed before any waiting.
        if (r > 0) continue;
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        // Sleeps until the bus has traffic or the time left is over; sd-bus counts it in
        // microseconds, so 200 ms is 200000.
        sd_bus_wait(bus_, static_cast<std::uint64_t>(
                              std::chrono::duration_cast<std::chrono::microseconds>(left).count()));
    }
    if (heard_.empty()) return std::nullopt;
    Signal signal = std::move(heard_.front());
    heard_.pop_front();
    return signal;
}

}  // namespace gyrola::test
