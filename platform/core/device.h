// The device: one record holding the screen, the clock, the host and the state of every API
// family, so that a test can boot a fresh one. The API's free functions reach it through
// Current(), the device's one global. The record is built and taken apart by the boot
// (platform/boot), the one part of the device that knows every family.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/host.h"
#include "core/resources.h"
#include "core/screen.h"

namespace gyrola::device {

struct GdiState;
struct UserState;
struct KernelState;
struct SoundState;
class MediaService;
class WheelReader;

struct Options {
    int width = 240;
    int height = 320;
    bool headless = false;
    int scale = 0;                     // desktop zoom; 0 = the largest that fits
    bool fullscreen = false;           // desktop: the face fills the display
    int mixRate = 0;                   // the sound's rate in Hz; 0 = the output's own
    bool onlyMp3 = false;              // play MPEG audio only, as the handheld did
    std::filesystem::path storage;     // the device's "\"; empty = XDG music, else demo/
    std::filesystem::path configDir;   // empty = $XDG_CONFIG_HOME/gyrola
    std::filesystem::path runtimeDir;  // empty = $XDG_RUNTIME_DIR/gyrola (one instance)
    std::filesystem::path script;      // headless: input script
    std::filesystem::path screenshot;  // headless: PNG written when the run ends
    std::filesystem::path audioOut;    // headless: WAV of everything that played
    bool displayPowerEscape = true;    // false: the display lacks the power escape
    bool singleInstance = true;        // serve FindWindowW to other processes
    bool mediaControl = true;          // desktop: offer the media player on the session bus
    bool resume = true;                // false: a clean start, nothing of the last run taken up
    std::vector<std::filesystem::path> wheelDevices;  // desktop: input devices read as the wheel
    std::span<const Resource> resources;              // compiled into the executable
};

class Device {
  public:
    explicit Device(Options options);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Options options;
    Screen screen;
    Clock clock;
    std::unique_ptr<Host> host;
    std::unique_ptr<KernelState> kernel;
    std::unique_ptr<GdiState> gdi;
    std::unique_ptr<UserState> user;
    std::unique_ptr<SoundState> sound;
    std::unique_ptr<MediaService> media;  // the desktop's media controls; null when none
    std::unique_ptr<WheelReader> wheel;   // the wheel devices' reader; null when none
};

/// The booted device. Calling the API with no device booted is a programming error.
Device& Current();
bool HasCurrent();
/// The boot's own: makes `device` the booted one (null: none).
void SetCurrent(Device* device);

/// Boots a device, makes it current for its lifetime, and shuts it down in reverse order.
/// `makeHost` picks the host; by default headless or desktop as the options say. A family
/// that fails to start takes down those already up, and the boot rethrows.
class ScopedDevice {
  public:
    using HostFactory = std::function<std::unique_ptr<Host>(Device&)>;
    explicit ScopedDevice(Options options, HostFactory makeHost = {});
    ~ScopedDevice();
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

    Device& device() { return *device_; }
    Device* operator->() { return device_.get(); }

  private:
    std::unique_ptr<Device> device_;
};

}  // namespace gyrola::device
