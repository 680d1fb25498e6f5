// A client of the media player object on a test's session bus (sd-bus): reads its properties,
// calls its methods and hears its signals, as the desktop's media controls do.
#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gyrola::test {

inline constexpr char kPlayerName[] = "org.mpris.MediaPlayer2.gyrola";
inline constexpr char kRoot[] = "org.mpris.MediaPlayer2";
inline constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";

class MprisClient {
  public:
    /// A signal of the player: Seeked with its position, or PropertiesChanged with the names
    /// of the properties it carries.
    struct Signal {
        std::string member;
        std::int64_t position = 0;
        std::vector<std::string> names;
    };

    /// Connects to the bus at `address`; every call fails when it cannot.
    explicit MprisClient(const std::string& address);
    ~MprisClient();
    MprisClient(const MprisClient&) = delete;
    MprisClient& operator=(const MprisClient&) = delete;

    /// Waits up to `timeout` for the player's name to be owned.
    bool WaitForPlayer(std::chrono::milliseconds timeout);
    /// The unique name of the name's owner, empty when it has none.
    std::string OwnerOf(const char* name);
    /// Takes `name` for this client; false when it cannot.
    bool Own(const char* name);

    std::optional<std::string> String(const char* interface, const char* property);
    std::optional<std::string> StringArrayText(const char* interface, const char* property);
    std::optional<double> Double(const char* interface, const char* property);
    std::optional<std::int64_t> Int64(const char* interface, const char* property);
    std::optional<bool> Bool(const char* interface, const char* property);
    /// Metadata, each value as text: a string or object path as it is, the first string of an
    /// array, a number in decimal.
    std::map<std::string, std::string> Metadata();
    /// Every string of the Metadata entry `key`, an array of strings; empty without one.
    std::vector<std::string> MetadataStrings(const std::string& key);

    /// Calls `method` with the arguments of `types` (sd-bus notation); the error's name, empty
    /// when the call succeeded.
    std::string Call(const char* interface, const char* method, const char* types = "", ...);
    /// Sets `property` of the player interface to the value of `type`; the error's name, empty
    /// when it succeeded.
    std::string Set(const char* property, const char* type, ...);

    /// Hears the player's Seeked and PropertiesChanged from now on.
    bool Listen();
    /// The next signal heard, waiting up to `timeout`.
    std::optional<Signal> NextSignal(std::chrono::milliseconds timeout);

  private:
    static int OnSignal(sd_bus_message* message, void* client, sd_bus_error* error);
    sd_bus_message* Get(const char* interface, const char* property, const char* type);

    sd_bus* bus_ = nullptr;
    sd_bus_slot* seeked_ = nullptr;
    sd_bus_slot* changed_ = nullptr;
    std::deque<Signal> heard_;
};

}  // namespace gyrola::test
