// The host behind the device: a desktop window with real sound, or headless for tests and
// automation. Chosen once at boot; nothing else in the device asks which one it runs on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/audio_output.h"
#include "core/image.h"

namespace gyrola::device {

class Device;
class MediaService;
class WheelReader;

// What every host must do is pure; what only a desktop does has a default that does nothing.
class Host {
  public:
    virtual ~Host() = default;

    /// Called by the window system when its queue is idle: delivers the next input through
    /// core/input.h, or waits until device time `deadline` at most (forever when none).
    /// Returns false when the run is over (the script has ended).
    virtual bool WaitForInput(std::optional<std::uint64_t> deadline) = 0;

    /// Delivers input that is already due without waiting; PeekMessageW calls it.
    virtual void PollInput() = 0;

    /// Makes a WaitForInput in progress return; safe from any thread.
    virtual void Wake() = 0;

    /// Shows the framebuffer, if it changed since the last call.
    virtual void Present() = 0;

    /// Where the sound library's mix goes; null when the host has no sound at all.
    virtual AudioOutput* Audio() { return nullptr; }

    /// Says a message box: by default a line on stderr, "caption: text" with line breaks as
    /// spaces. Where the host is Interactive the device then shows the box itself.
    virtual void ShowMessageBox(std::u16string_view caption, std::u16string_view text);
    /// Whether a person answers message boxes (the desktop): the device shows them on its
    /// screen and waits. Otherwise (headless) a box is answered at once.
    virtual bool Interactive() const { return false; }
    /// The device's beep; a host without a system sound gives none.
    virtual void Beep() {}

    /// Keeps the host's screen saver from starting (SystemIdleTimerReset).
    virtual void KeepAwake() {}

    /// Brings the device window to the front (a second start of the player asked for it).
    virtual void Raise() {}

    /// The program's windows are all hidden (the player's "Hide"): the desktop window is
    /// iconified until one shows again (false). Headless, the screen simply shows black.
    virtual void SetHidden(bool) {}

    /// The window icon (icon resource 101 of the program, once it is loaded).
    virtual void SetIcon(const Image&) {}
};

std::unique_ptr<Host> MakeHeadlessHost(Device& device);
/// Null when the desktop window cannot be opened, with the one line that says what failed in
/// `*why` when given.
std::unique_ptr<Host> MakeDesktopHost(Device& device, std::string* why = nullptr);
/// The desktop's media controls, wired to the window system: none on the headless host or
/// when the options turn them off.
std::unique_ptr<MediaService> MakeMediaService(Device& device);
/// The reader of the options' wheel devices, wired to the window system: none on the headless
/// host (its input is its script) or when no device is named.
std::unique_ptr<WheelReader> MakeWheelReader(Device& device);

}  // namespace gyrola::device
