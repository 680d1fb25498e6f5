// The desktop host: the device screen in an SDL window at a whole zoom, the left mouse button
// as the pen, the keyboard and the mouse wheel as keys, and SDL audio.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/host.h"
#include "core/screen.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_audio.h"

namespace gyrola::device {

class SdlHost final : public Host {
    struct Token {};  // only Open() makes a host, so that every host has its window

  public:
    /// Opens the window for `screen` at `scale` (0: the largest that fits the desktop), input
    /// going to `input`. Null when SDL's video cannot start or no window can be made, with
    /// the one line that says what failed in `*why` when given.
    static std::unique_ptr<SdlHost> Open(Clock& clock, const Screen& screen, int scale,
                                         InputSink input, std::string* why = nullptr);
    SdlHost(Token, Clock& clock, const Screen& screen, InputSink input);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool WaitForInput(std::optional<std::uint64_t> deadline) override;
    void PollInput() override;
    void Wake() override;
    void Present() override;
    AudioOutput* Audio() override { return &audio_; }
    bool Interactive() const override { return true; }
    void KeepAwake() override;
    void Raise() override;
    void SetHidden(bool hidden) override;
    void SetIcon(const Image& icon) override;

    int scale() const { return scale_; }
    SDL_Window* window() const { return window_; }

  private:
    /// Empty when the window is up; else what failed.
    std::string Start(int scale);
    void Handle(const SDL_Event& event);
    void Pen(UINT message, int windowX, int windowY);
    void AllowScreenSaverWhenIdle();

    Clock& clock_;
    const Screen& screen_;
    InputSink input_;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_ = nullptr;  // the screen at 1:1, blitted scaled into the window
    int scale_ = 1;
    Uint32 wakeEvent_ = 0;                     // the event type Wake() pushes
    bool penDown_ = false;                     // the left button went down in the window
    POINT penAt_{0, 0};                        // where the pen was last seen, device pixels
    bool exposed_ = true;                      // the window needs a repaint whatever changed
    bool hidden_ = false;                      // iconified: the device shows no window
    std::uint64_t shownGeneration_ = 0;        // screen.generation when last shown
    bool shownPower_ = true;                   // screen.powerOn when last shown
    std::optional<std::uint64_t> awakeSince_;  // last KeepAwake while the saver is held off
    SdlAudio audio_;                           // closed before SDL goes
};

}  // namespace gyrola::device
