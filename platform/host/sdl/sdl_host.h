// The desktop host: the device screen in an SDL window at a whole zoom, or filling the display;
// the left mouse button or a finger as the pen, the keyboard and the mouse wheel as keys, and
// sound through PulseAudio's server or SDL's audio.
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
#include "host/pulse/pulse_output.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_input.h"

namespace gyrola::device {

/// How the window is placed on the desktop.
struct WindowPlacement {
    int scale = 0;            // the window's whole zoom; 0: the largest that fits the desktop
    bool fullscreen = false;  // the window covers the display, the face centred on black
};

class SdlHost final : public Host {
    struct Token {};  // only Open() makes a host, so that every host has its window

  public:
    /// Opens the window for `screen` as `placement` says, input going to `input`. Null when
    /// SDL's video cannot start or no window can be made, with the one line that says what
    /// failed in `*why` when given.
    static std::unique_ptr<SdlHost> Open(Clock& clock, const Screen& screen,
                                         WindowPlacement placement, InputSink input,
                                         std::string* why = nullptr);
    SdlHost(Token, Clock& clock, const Screen& screen, InputSink input);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool WaitForInput(std::optional<std::uint64_t> deadline) override;
    void PollInput() override;
    void Wake() override;
    void Present() override;
    /// PulseAudio's server when the desktop runs it, else SDL's audio; SDL's whenever
    /// SDL_AUDIODRIVER names one of its drivers.
    AudioOutput* Audio() override;
    bool Interactive() const override { return true; }
    void KeepAwake() override;
    void Raise() override;
    void SetHidden(bool hidden) override;
    void SetIcon(const Image& icon) override;

    /// Covers the display with the window (F11), or puts it back at its zoom.
    void SetFullscreen(bool fullscreen);

    bool fullscreen() const { return fullscreen_; }
    const FaceLayout& face() const { return face_; }
    SDL_Window* window() const { return window_; }

  private:
    /// Empty when the window is up; else what failed.
    std::string Start(WindowPlacement placement);
    void Handle(const SDL_Event& event);
    /// The face's place in a window area of `width` x `height` pixels.
    void Layout(int width, int height);
    bool OnFace(int windowX, int windowY) const;
    void PenDown(int windowX, int windowY, std::optional<SDL_FingerID> finger);
    void PenUp(int windowX, int windowY);
    void Pen(UINT message, int windowX, int windowY);
    /// A finger's place in window pixels (SDL gives it as a fraction of the window).
    POINT FingerPoint(const SDL_TouchFingerEvent& finger) const;
    void AllowScreenSaverWhenIdle();

    Clock& clock_;
    const Screen& screen_;
    InputSink input_;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* frame_ = nullptr;  // the screen at 1:1, blitted scaled into the window
    int windowScale_ = 1;           // the window's zoom when it does not cover the display
    bool fullscreen_ = false;       // the window covers the display
    bool console_ = false;          // on the bare console (kmsdrm): always full screen
    int areaWidth_ = 0;             // the window's size in pixels, as last laid out
    int areaHeight_ = 0;
    FaceLayout face_;                          // where the screen shows in the window
    Uint32 wakeEvent_ = 0;                     // the event type Wake() pushes
    bool penDown_ = false;                     // the pen went down on the face
    std::optional<SDL_FingerID> finger_;       // the finger that is the pen, if one is
    POINT penAt_{0, 0};                        // where the pen was last seen, device pixels
    bool exposed_ = true;                      // the window needs a repaint whatever changed
    bool hidden_ = false;                      // iconified: the device shows no window
    std::uint64_t shownGeneration_ = 0;        // screen.generation when last shown
    bool shownPower_ = true;                   // screen.powerOn when last shown
    std::optional<std::uint64_t> awakeSince_;  // last KeepAwake while the saver is held off
    SdlAudio audio_;                           // closed before SDL goes
    std::unique_ptr<PulseOutput> pulse_;       // the server's output, when Audio chose it
    bool audioChosen_ = false;                 // Audio looked for the server
};

}  // namespace gyrola::device
