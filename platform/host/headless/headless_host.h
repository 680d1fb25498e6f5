// The headless host: no window, the framebuffer is the screen, the device clock is virtual,
// input comes from a script, and sound is rendered as the clock advances (to a WAV file or
// nowhere).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/host.h"
#include "core/screen.h"
#include "host/headless/headless_audio.h"
#include "host/headless/script.h"
#include "win/types.h"

namespace gyrola::device {

// Where scripted input goes; the window system's input hand-off unless a test records it.
struct InputSink {
    std::function<void(UINT message, int x, int y)> pen;
    std::function<void(UINT vk)> key;
    std::function<void()> close;
    std::function<void(bool active)> activate = {};  // the desktop window gained or lost focus
    std::function<void()> restore = {};              // the desktop window restored while hidden
    std::function<void(UINT vk, bool repeat)> keyDown = {};  // a key down (held: repeats)
    std::function<void(UINT vk)> keyUp = {};                 // and up
    std::function<void(short command)> appCommand = {};      // a media key (WM_APPCOMMAND)
    std::function<void()> quit = {};  // the desktop's own end: the close button, a signal
};

/// The window system's input hand-off (core/input.h).
InputSink WindowSystemInput();

class HeadlessHost;
/// The headless host of `device`, wired to the window system, running `script` (none: no
/// input) and writing the sound where the options say.
std::unique_ptr<HeadlessHost> MakeHeadlessHost(Device& device, std::optional<ScriptReader> script);

class HeadlessHost final : public Host {
  public:
    /// Runs `script` on the device's virtual `clock`, delivering input to `input`; screenshots
    /// show `screen`. Writes the sound to the WAV file `audioOut`, put in place by Finish (or
    /// when the host goes); an empty path discards the sound.
    HeadlessHost(Clock& clock, const Screen& screen, Script script, InputSink input,
                 std::filesystem::path audioOut = {});
    /// The same with a script read from its file one line at a time as the run goes.
    HeadlessHost(Clock& clock, const Screen& screen, ScriptReader script, InputSink input,
                 std::filesystem::path audioOut = {});
    /// Finishes the outputs: the WAV file goes in place, unless a bad script line stopped the
    /// run. Returns ok().
    bool Finish();
    ~HeadlessHost() override;

    bool WaitForInput(std::optional<std::uint64_t> deadline) override;
    void PollInput() override;
    void Wake() override {}
    void Present() override {}
    AudioOutput* Audio() override { return &audio_; }

    /// False once a script screenshot or the WAV output failed; each failure was reported on
    /// stderr when it happened.
    bool ok() const { return ok_; }
    /// True once a bad script line stopped the run (reported on stderr).
    bool scriptFailed() const { return scriptFailed_; }

  private:
    HeadlessHost(Clock& clock, const Screen& screen, std::optional<ScriptReader> script,
                 InputSink input, std::filesystem::path audioOut);
    /// The next script step, read from the file when none is pending; null at the end of the
    /// script or once a bad line has stopped the run.
    const ScriptStep* Peek();
    void Stop();
    bool RunLine();
    void TakeScreenshot(const std::filesystem::path& file);
    void Report(const std::string& line);

    Clock& clock_;
    const Screen& screen_;
    std::deque<ScriptStep> pending_;      // steps read and not yet run
    std::optional<ScriptReader> reader_;  // where further steps come from, if anywhere
    InputSink input_;
    std::optional<std::uint64_t> waitUntil_;  // a `wait` in progress ends at this device time
    std::optional<std::uint64_t> lastPoll_;   // the last PollInput since the device was idle
    bool penDown_ = false;                    // the script's pen is down, at penAt_
    POINT penAt_{};
    bool ok_ = true;
    bool scriptFailed_ = false;
    HeadlessAudio audio_;  // reports through Report, so it comes after ok_
};

}  // namespace gyrola::device
