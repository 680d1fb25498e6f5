#include "host/sdl/sdl_host.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/quote.h"
#include "host/sdl/end_signal.h"
#include "host/sdl/sdl_display.h"
#include "host/sdl/sdl_input.h"
#include "host/sdl/sdl_library.h"
#include "win/user.h"

namespace gyrola::device {

namespace {

// The screen saver is held off for this long after the device last asked to stay awake.
constexpr std::uint64_t kAwakeMs = 60'000;

// The desktop entry's name, which the window names as its own.
constexpr const char* kAppId = "gyrola";

// The largest window side a display takes: X11 sizes are 16-bit signed.
constexpr int kMaxWindowSide = 32767;

// SDL falls back to a driver without any display when no real one opens; such a window is
// seen by nobody, so it counts only when asked for by name (SDL_VIDEODRIVER, as tests do).
bool HasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string_view name(driver);
    if (name != "offscreen" && name != "dummy") return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && name == asked;
}

// SDL's reason for the last failure; some of its failures leave none.
std::string SdlError() {
    const char* error = SDL_GetError();
    return error && *error ? error : "SDL gave no reason";
}

}  // namespace

SdlHost::SdlHost(Token, Clock& clock, const Screen& screen, InputSink input)
    : clock_(clock), screen_(screen), input_(std::move(input)) {}

std::unique_ptr<SdlHost> SdlHost::Open(Clock& clock, const Screen& screen,
                                       WindowPlacement placement, InputSink input,
                                       std::string* why) {
    auto host = std::make_unique<SdlHost>(Token{}, clock, screen, std::move(input));
    const std::string failure = host->Start(placement);
    if (failure.empty()) return host;
    if (why) *why = failure;
    return nullptr;
}

std::string SdlHost::Start(WindowPlacement placement) {
    if (std::string why; !LoadSdl(&why)) return why;
    // The player decides when the screen saver may start (KeepAwake), not SDL.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A Wayland compositor matches the window with the desktop entry (gyrola.desktop) by its app
    // id: SDL reads it from the hint, and SDL 2.26 from the environment.
    SDL_SetHint("SDL_APP_ID", kAppId);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
    if (!NamesADisplay()) {
        if (!HasDrmDevice()) return NoDisplayMessage();
        // No window system: the bare console, through SDL's kmsdrm driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    }
    const bool init = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    sdlStarted_ = init;
    if (init) TakeHangUpAsEnd();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!init && asked && IsConsoleDriver(asked)) return ConsoleFailureMessage(SdlError());
    const char* display = std::getenv("DISPLAY");
    std::string cannot = "cannot open the display";  // appended: g++ 12 misjudges " " + string
    if (display && *display) {
        cannot += ' ';
        cannot += Quoted(display);
    }
    if (!init) return cannot + ": " + SdlError();
    if (!HasDisplay()) {
        return cannot + ": SDL found only its '" + SDL_GetCurrentVideoDriver() + "' driver";
    }
    // The window is drawn in software: the screen is small. Where SDL's driver takes the
    // program's own pixels (X11), no graphics driver is needed; elsewhere SDL hands them on
    // through a renderer of its own, without which the window has no surface at all.
    if (TakesOwnPixels(SDL_GetCurrentVideoDriver())) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // The console has one screen and no windows: the face fills it.
    console_ = IsConsoleDriver(SDL_GetCurrentVideoDriver());
    if (console_) placement.fullscreen = true;
    windowScale_ = placement.scale;
    if (windowScale_ <= 0) {
        SDL_Rect usable{0, 0, screen_.width, screen_.height};
        SDL_GetDisplayUsableBounds(0, &usable);
        windowScale_ = FitScale(screen_.width, screen_.height, usable.w, usable.h);
    }
    const int width = screen_.width * windowScale_;
    const int height = screen_.height * windowScale_;
    const std::string window =
        "cannot open a " + std::to_string(width) + "x" + std::to_string(height) +
        " window (screen " + std::to_string(screen_.width) + "x" + std::to_string(screen_.height) +
        " at scale " + std::to_string(windowScale_) + "): ";
    // The display's own limit (the X protocol's 16-bit sizes) is checked here, since SDL
    // may make such a window and fail only when it is drawn; also in full screen, which F11
    // leaves for this window.
    if (width > kMaxWindowSide || height > kMaxWindowSide) {
        return window + "larger than a display can show (" + std::to_string(kMaxWindowSide) +
               " pixels a side); choose a smaller --scale";
    }
    SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    Uint32 flags = SDL_WINDOW_SHOWN;
    fullscreen_ = placement.fullscreen;
    if (fullscreen_) {
        // Made to cover the display itself, as SetFullscreen does.
        if (SDL_GetDisplayBounds(0, &place) != 0) {
            return std::string("cannot find the display's size: ") + SDL_GetError();
        }
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow("Gyrola", place.x, place.y, place.w, place.h, flags);
    if (!window_) return window + SdlError();
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return window + SdlError();
    Layout(surface->w, surface->h);
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, screen_.width, screen_.height, 32,
                                            SDL_PIXELFORMAT_RGB888);
    if (!frame_) return std::string("cannot make the window's frame: ") + SDL_GetError();
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ == static_cast<Uint32>(-1)) {
        return std::string("cannot register an SDL event: ") + SDL_GetError();
    }
    return {};
}

SdlHost::~SdlHost() {
    audio_.Close();
    if (frame_) SDL_FreeSurface(frame_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

AudioOutput* SdlHost::Audio() {
    if (!audioChosen_) {
        audioChosen_ = true;
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (!driver || !*driver) pulse_ = PulseOutput::Connect(nullptr);
    }
    if (pulse_) return pulse_.get();
    return &audio_;
}

bool SdlHost::WaitForInput(std::optional<std::uint64_t> deadline) {
    Present();
    AllowScreenSaverWhenIdle();
    int timeout = -1;
    if (deadline) {
        const std::uint64_t now = clock_.Now();
        timeout = static_cast<int>(
            std::min<std::uint64_t>(*deadline > now ? *deadline - now : 0, INT_MAX));
    }
    if (awakeSince_) {
        // Wake up in time to let the screen saver run again.
        const std::uint64_t end = *awakeSince_ + kAwakeMs;
        const std::uint64_t now = clock_.Now();
        const int untilEnd = static_cast<int>(end > now ? end - now : 0);
        timeout = timeout < 0 ? untilEnd : std::min(timeout, untilEnd);
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout)) {
        Handle(event);
        PollInput();
    }
    return true;
}

void SdlHost::PollInput() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    // A handler that loops, peeking for input (scanning while a button is held), still shows
    // its progress.
    Present();
}

void SdlHost::Handle(const SDL_Event& event) {
    switch (event.type) {
        // The mouse SDL makes of a touch is left out: the finger itself is the pen, below.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            // A desktop that could not iconify the window still shows it (black): a click in
            // it brings the device back rather than going nowhere.
            if (hidden_) {
                if (event.button.button == SDL_BUTTON_LEFT && input_.restore) input_.restore();
                break;
            }
            if (event.button.button == SDL_BUTTON_LEFT) {
                PenDown(event.button.x, event.button.y, std::nullopt);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            if (penDown_ && !finger_) Pen(WM_MOUSEMOVE, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            if (event.button.button == SDL_BUTTON_LEFT && penDown_ && !finger_) {
                PenUp(event.button.x, event.button.y);
            }
            break;
        // The first finger on the face is the pen until it lifts; others are not seen.
        case SDL_FINGERDOWN: {
            if (hidden_) {
                if (input_.restore) input_.restore();
                break;
            }
            const POINT at = FingerPoint(event.tfinger);
            PenDown(at.x, at.y, event.tfinger.fingerId);
            break;
        }
        case SDL_FINGERMOTION:
            if (finger_ == event.tfinger.fingerId) {
                const POINT at = FingerPoint(event.tfinger);
                Pen(WM_MOUSEMOVE, at.x, at.y);
            }
            break;
        case SDL_FINGERUP:
            if (finger_ == event.tfinger.fingerId) {
                const POINT at = FingerPoint(event.tfinger);
                PenUp(at.x, at.y);
            }
            break;
        case SDL_MOUSEWHEEL: {
            // One notch, one step of the device's wheel.
            int notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            for (; notches > 0; --notches) input_.key(VK_UP);
            for (; notches < 0; ++notches) input_.key(VK_DOWN);
            break;
        }
        case SDL_KEYDOWN:
            // F11 is the desktop's, not the device's: full screen on and off.
            if (event.key.keysym.sym == SDLK_F11) {
                if (!event.key.repeat && !console_) SetFullscreen(!fullscreen_);
            } else if (const auto command = AppCommandFor(event.key.keysym.sym)) {
                // A media key held down gives one command, not one per repeat.
                if (!event.key.repeat && input_.appCommand) input_.appCommand(*command);
            } else if (const auto vk = VirtualKeyFor(event.key.keysym.sym)) {
                input_.keyDown(*vk, event.key.repeat != 0);
            }
            break;
        case SDL_KEYUP:
            if (const auto vk = VirtualKeyFor(event.key.keysym.sym)) input_.keyUp(*vk);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Layout(event.window.data1, event.window.data2);
            }
            // Restored from the task bar while the device shows nothing: it shows its main
            // window again, as the handheld's task switcher would.
            if (event.window.event == SDL_WINDOWEVENT_RESTORED && hidden_ && input_.restore) {
                input_.restore();
            }
            // A pen still down when the window loses the mouse would never lift otherwise.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && penDown_) {
                penDown_ = false;
                finger_.reset();
                input_.pen(WM_LBUTTONUP, penAt_.x, penAt_.y);
            }
            if (input_.activate && (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                    event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
                input_.activate(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            }
            break;
        // The window's close button, or the session's end (SIGTERM, SIGHUP, SIGINT): the desktop's
        // "I am done", which is the player's Quit, as Escape is its MENU.
        case SDL_QUIT:
            if (input_.quit) {
                input_.quit();
            } else {
                input_.close();
            }
            break;
        default:
            break;  // Wake() and everything the device has no use for
    }
}

void SdlHost::Layout(int width, int height) {
    if (width == areaWidth_ && height == areaHeight_) return;
    areaWidth_ = width;
    areaHeight_ = height;
    face_ = CentredFace(screen_.width, screen_.height, width, height);
    exposed_ = true;
}

bool SdlHost::OnFace(int windowX, int windowY) const {
    return windowX >= face_.x && windowY >= face_.y &&
           windowX < face_.x + screen_.width * face_.scale &&
           windowY < face_.y + screen_.height * face_.scale;
}

// A press on the black around the face is not on the device's screen.
void SdlHost::PenDown(int windowX, int windowY, std::optional<SDL_FingerID> finger) {
    if (penDown_ || !OnFace(windowX, windowY)) return;
    penDown_ = true;
    finger_ = finger;
    Pen(WM_LBUTTONDOWN, windowX, windowY);
}

void SdlHost::PenUp(int windowX, int windowY) {
    penDown_ = false;
    finger_.reset();
    Pen(WM_LBUTTONUP, windowX, windowY);
}

// Once down, the pen stays on the screen: a point off the face goes to its nearest edge.
void SdlHost::Pen(UINT message, int windowX, int windowY) {
    penAt_ = DevicePoint(windowX - face_.x, windowY - face_.y, face_.scale, screen_.width,
                         screen_.height);
    input_.pen(message, penAt_.x, penAt_.y);
}

POINT SdlHost::FingerPoint(const SDL_TouchFingerEvent& finger) const {
    return {static_cast<int>(std::floor(finger.x * static_cast<float>(areaWidth_))),
            static_cast<int>(std::floor(finger.y * static_cast<float>(areaHeight_)))};
}

void SdlHost::SetFullscreen(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    fullscreen_ = fullscreen;
    if (fullscreen) {
        // The window is made to cover the display itself, borderless, as well as asking the
        // window manager: without one (a kiosk session) nobody acts on the request.
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0) {
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, screen_.width * windowScale_, screen_.height * windowScale_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    exposed_ = true;
}

void SdlHost::Wake() {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

void SdlHost::Present() {
    if (!exposed_ && shownGeneration_ == screen_.generation && shownPower_ == screen_.powerOn) {
        return;
    }
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return;
    Layout(window->w, window->h);
    const bool whole = exposed_;
    exposed_ = false;
    shownGeneration_ = screen_.generation;
    shownPower_ = screen_.powerOn;
    if (screen_.powerOn) {
        // The frame is in the framebuffer's own format (0x00RRGGBB), so rows copy as they are;
        // the scaled blit picks the nearest pixel.
        const size_t rowBytes = static_cast<size_t>(screen_.width) * sizeof(std::uint32_t);
        for (int y = 0; y < screen_.height; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(frame_->pixels) + y * frame_->pitch,
                        screen_.Row(y), rowBytes);
        }
        SDL_Rect to{face_.x, face_.y, screen_.width * face_.scale, screen_.height * face_.scale};
        const bool covered =
            to.x <= 0 && to.y <= 0 && to.x + to.w >= window->w && to.y + to.h >= window->h;
        if (whole && !covered) SDL_FillRect(window, nullptr, 0);  // the black around the face
        SDL_BlitScaled(frame_, nullptr, window, &to);
    } else {
        SDL_FillRect(window, nullptr, 0);
    }
    SDL_UpdateWindowSurface(window_);
}

void SdlHost::KeepAwake() {
    if (!awakeSince_) SDL_DisableScreenSaver();
    awakeSince_ = clock_.Now();
}

void SdlHost::AllowScreenSaverWhenIdle() {
    if (awakeSince_ && clock_.Now() >= *awakeSince_ + kAwakeMs) {
        SDL_EnableScreenSaver();
        awakeSince_.reset();
    }
}

void SdlHost::Raise() {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlHost::SetHidden(bool hidden) {
    hidden_ = hidden;
    exposed_ = true;
    if (hidden) {
        SDL_MinimizeWindow(window_);
    } else {
        SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }
}

void SdlHost::SetIcon(const Image& icon) {
    if (icon.width <= 0 || icon.height <= 0) return;
    // SDL reads the pixels only during the call, but wants them writable: hand it a copy.
    std::vector<std::uint32_t> pixels = icon.pixels;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGB888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

}  // namespace gyrola::device
