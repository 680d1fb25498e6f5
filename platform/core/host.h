// The host behind the device: a desktop window with real sound, or headless for tests and
// automation. Chosen once at boot; nothing else in the device asks which one it runs on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/image.h"

namespace gyrola::device {

class Device;

struct AudioSpec {
    int rate = 44100;         // frames per second
    int channels = 2;         // interleaved 16-bit signed samples
    int bufferFrames = 4096;  // the device buffer the library asked for
};

// Fills `frames` frames of interleaved samples. The desktop host calls it on its audio thread
// and it must only copy; the headless host calls it on the thread that advances the clock.
using AudioPull = std::function<void(std::int16_t* out, int frames)>;

class Host {
  public:
    virtual ~Host() = default;

    virtual bool IsHeadless() const = 0;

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

    /// Opens the audio output; false when no output device can be opened.
    virtual bool OpenAudio(const AudioSpec& spec, AudioPull pull) = 0;
    virtual void CloseAudio() = 0;

    /// A modal message box: a real dialog on the desktop, a line on stderr headless.
    virtual void ShowMessageBox(std::u16string_view caption, std::u16string_view text) = 0;
    virtual void Beep() = 0;

    /// Keeps the host's screen saver from starting (SystemIdleTimerReset).
    virtual void KeepAwake() = 0;

    /// Brings the device window to the front (a second start of the player asked for it).
    virtual void Raise() = 0;

    /// The program's windows are all hidden (the player's "Hide"): the desktop window is
    /// iconified until one shows again (false). Headless, the screen simply shows black.
    virtual void SetHidden(bool) {}

    /// The window icon (icon resource 101 of the program, once it is loaded).
    virtual void SetIcon(const Image& icon) = 0;
};

std::unique_ptr<Host> MakeHeadlessHost(Device& device);
/// Null when the desktop window cannot be opened, with the one line that says what failed in
/// `*why` when given.
std::unique_ptr<Host> MakeDesktopHost(Device& device, std::string* why = nullptr);

}  // namespace gyrola::device
