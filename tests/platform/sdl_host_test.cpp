/*
 * Checks the desktop host at two levels: the plain functions that turn SDL keys, points and window
 * sizes into device ones, and a live SdlHost. The fixture opens the host with a sink that writes
 * each callback into got as a line of text. A test pushes SDL events, lets PollInput or
 * WaitForInput handle them, and compares got. Output goes the other way: a test changes the shared
 * screen, calls Present and reads the window surface. SdlFullscreenTest reuses all this with a
 * full-screen placement.
 */
#include "host/sdl/sdl_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/sdl/sdl_input.h"
#include "win/media.h"
#include "win/user.h"

namespace gyrola::device {
namespace {

TEST(SdlInputTest, KeysTranslateToVirtualKeys) {
    // Several desktop keys may share one device key, as Escape, Backspace and Left do. SDL names
    // letters in lower case, while virtual keys use the capital's code.
    const std::pair<SDL_Keycode, UINT> keys[] = {
        {SDLK_LEFT, VK_LEFT},
        {SDLK_RIGHT, VK_RIGHT},
        {SDLK_UP, VK_UP},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, VK_LEFT},  // the desktop's habits: back, and pause
        {SDLK_BACKSPACE, VK_LEFT},
        {SDLK_SPACE, VK_RIGHT},
        {SDLK_TAB, 0x09},
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, 0x70},
        {SDLK_F12, 0x7B},
    };
    for (const auto& [key, vk] : keys) EXPECT_EQ(VirtualKeyFor(key), vk) << key;
    EXPECT_FALSE(VirtualKeyFor(SDLK_LSHIFT));
    EXPECT_FALSE(VirtualKeyFor(SDLK_CAPSLOCK));
}

TEST(SdlInputTest, MediaKeysTranslateToApplicationCommands) {
    const std::pair<SDL_Keycode, short> keys[] = {
        {SDLK_AUDIOPLAY, APPCOMMAND_MEDIA_PLAY_PAUSE},
        {SDLK_AUDIOSTOP, APPCOMMAND_MEDIA_STOP},
        {SDLK_AUDIONEXT, APPCOMMAND_MEDIA_NEXTTRACK},
        {SDLK_AUDIOPREV, APPCOMMAND_MEDIA_PREVIOUSTRACK},
    };
    for (const auto& [key, command] : keys) {
        EXPECT_EQ(AppCommandFor(key), command) << key;
        // A media key has no virtual key as well, so one press can't reach the device twice.
        EXPECT_FALSE(VirtualKeyFor(key)) << key;
    }
    EXPECT_FALSE(AppCommandFor(SDLK_SPACE));
    EXPECT_FALSE(AppCommandFor(SDLK_AUDIOMUTE));
}

TEST(SdlInputTest, WindowPointsScaleDownAndStayOnTheScreen) {
    // The point is divided by the scale, rounding down, and then held inside 240x320. At scale 2,
    // (5, 7) gives (2, 3); at scale 3, (-30, 1200) gives (-10, 400) and so (0, 319).
    auto at = [](int x, int y, int scale) {
        const POINT p = DevicePoint(x, y, scale, 240, 320);
        return std::pair(p.x, p.y);
    };
    EXPECT_EQ(at(0, 0, 1), std::pair(0, 0));
    EXPECT_EQ(at(239, 319, 1), std::pair(239, 319));
    EXPECT_EQ(at(5, 7, 2), std::pair(2, 3));
    EXPECT_EQ(at(479, 639, 2), std::pair(239, 319));
    EXPECT_EQ(at(-30, 1200, 3), std::pair(0, 319));
    EXPECT_EQ(at(1000, -1, 3), std::pair(239, 0));
}

TEST(SdlInputTest, TheFaceIsCentredAtTheLargestWholeZoomThatFits) {
    struct Case {
        int areaWidth, areaHeight;
        FaceLayout face;
    };
    // The zoom is the smaller of the two whole quotients, and half of the space left over goes
    // before the face. For 1024x768 these are 4 and 2, so the face is 480x640 at ((1024 - 480) /
    // 2, (768 - 640) / 2) = (272, 64). For 200x300 both are 0; the zoom is raised to 1 and the
    // offsets turn negative.
    const Case cases[] = {
        {240, 320, {0, 0, 1}},     {480, 640, {0, 0, 2}},      {1024, 768, {272, 64, 2}},
        {800, 480, {280, 80, 1}},  {1920, 1080, {600, 60, 3}}, {241, 321, {0, 0, 1}},
        {200, 300, {-20, -10, 1}},  // too small: centred, cut on every side
    };
    for (const Case& c : cases) {
        const FaceLayout face = CentredFace(240, 320, c.areaWidth, c.areaHeight);
        EXPECT_EQ(std::tuple(face.x, face.y, face.scale),
                  std::tuple(c.face.x, c.face.y, c.face.scale))
            << c.areaWidth << "x" << c.areaHeight;
    }
}

TEST(SdlInputTest, FitScaleIsTheLargestWholeZoomThatFits) {
    // Height decides here: 1050 / 320 gives 3, and 1280 is the first height that gives 4.
    EXPECT_EQ(FitScale(240, 320, 1920, 1050), 3);
    EXPECT_EQ(FitScale(240, 320, 1920, 1280), 4);
    EXPECT_EQ(FitScale(240, 320, 2000, 1279), 3);
    EXPECT_EQ(FitScale(240, 320, 800, 600), 1);
    EXPECT_EQ(FitScale(480, 640, 400, 300), 1) << "never below 1";
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
  public:
    // A null value unsets the variable. The names are kept as pointers, so they must outlive this
    // object, as string literals do. List a name once only: the old values go back in list order,
    // so a second entry would put back what the first one had set.
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            // Copied before the change below, which may overwrite the text that getenv points to.
            // An empty optional means the variable was not set, which differs from set to an empty
            // string.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            value ? setenv(name, value, 1) : unsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, old] : saved_) old ? setenv(name, old->c_str(), 1) : unsetenv(name);
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(SdlHostOpenTest, NoDisplayMeansNoHostEvenWhereSdlWouldFallBackToNone) {
    // SDL_VIDEODRIVER is cleared too because the fixture below sets it for the whole process and
    // doesn't put it back.
    ScopedEnv env{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}};
    Clock clock(Clock::Mode::Real);
    Screen screen(240, 320);
    EXPECT_FALSE(SdlHost::Open(clock, screen, {.scale = 1}, {}));
}

// The desktop host on SDL's off-screen video driver and silent audio driver, so that it runs
// without a display; input is pushed as SDL events and recorded as it reaches the device.
class SdlHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before Open, as SDL reads these names when it starts its video and audio parts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The callbacks are matched by position. Two of them take just a UINT, the plain key and
        // the key going up, so keep their order: a swap could compile and show only in the
        // recorded text.
        InputSink sink{
            [this](UINT message, int x, int y) {
                got.push_back(std::to_string(message) + " " + std::to_string(x) + " " +
                              std::to_string(y));
            },
            [this](UINT vk) { got.push_back("key " + std::to_string(vk)); },
            [this] { got.push_back("close"); },
            [this](bool active) { got.push_back(active ? "active" : "inactive"); },
            [this] { got.push_back("restore"); },
            [this](UINT vk, bool repeat) {
                got.push_back("down " + std::to_string(vk) + (repeat ? " again" : ""));
            },
            [this](UINT vk) { got.push_back("up " + std::to_string(vk)); },
            [this](short command) { got.push_back("command " + std::to_string(command)); },
        };
        // The placement is read here, so a derived fixture has to change it in its constructor.
        host = SdlHost::Open(clock, screen, placement, sink);
        ASSERT_TRUE(host) << SDL_GetError();
    }

    // SDL copies the event into its queue, so callers can alter and push the same struct again. A
    // result of 1 means it was queued; 0 would mean a filter dropped it.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void Button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }

    void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }

    Clock clock{Clock::Mode::Real};
    Screen screen{240, 320};
    WindowPlacement placement{.scale = 2};
    std::vector<std::string> got;
    // Declared last so that it is destroyed first, while the screen, the clock and the list its
    // callbacks write to still exist.
    std::unique_ptr<SdlHost> host;
};

TEST_F(SdlHostTest, TheLeftButtonIsThePenAtTheDevicesScale) {
    Motion(10, 10);  // no pen down yet: nothing
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 21, 41);
    Motion(100, 200);
    Motion(9999, -5);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 60);
    Motion(50, 50);
    EXPECT_TRUE(host->WaitForInput(clock.Now() + 1000));
    // 513, 512 and 514 are the left button down, mouse move and left button up messages. At scale
    // 2, (21, 41) becomes (10, 20), and (9999, -5) is held to (239, 0). The right button and the
    // moves without a pen leave no trace.
    EXPECT_EQ(got, (std::vector<std::string>{"513 10 20", "512 50 100", "512 239 0", "514 30 30"}));
}

// A finger on a touch screen is the pen: the first one down until it lifts. SDL's own mouse
// made of the touch is not a second pen.
TEST_F(SdlHostTest, TheFirstFingerIsThePen) {
    // SDL gives a finger's place as a fraction of the window, from 0 to 1.
    auto finger = [this](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    };
    SDL_Event touchMouse{};
    touchMouse.type = SDL_MOUSEBUTTONDOWN;
    touchMouse.button.which = SDL_TOUCH_MOUSEID;
    touchMouse.button.button = SDL_BUTTON_LEFT;
    Push(touchMouse);
    touchMouse.type = SDL_MOUSEBUTTONUP;
    Push(touchMouse);
    // The window is 480x640: a finger at a fraction of it, at the device's scale of 2.
    finger(SDL_FINGERDOWN, 7, 21.0f / 480, 41.0f / 640);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger: not seen
    // The mouse can't take the pen while a finger holds it, neither with this press nor with its
    // release below.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300);
    finger(SDL_FINGERMOTION, 8, 0.5f, 0.5f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 300);
    finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    finger(SDL_FINGERUP, 7, 1.0f, 1.0f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);  // lifted: nothing
    // With the finger lifted the mouse can be the pen again, which gives the last entry.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 21, 41);
    host->PollInput();
    // The move to (0.5, 0.25) is window point (240, 160) and device point (120, 80). The lift at
    // (1, 1) falls just past the last pixel and is held to (239, 319).
    EXPECT_EQ(got,
              (std::vector<std::string>{"513 10 20", "512 120 80", "514 239 319", "513 10 20"}));
}

TEST_F(SdlHostTest, KeysWheelNotchesAndTheCloseButton) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    Push(key);
    key.key.repeat = 1;  // held: the desktop repeats it
    Push(key);
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    Push(key);
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_LSHIFT;  // no device key
    Push(key);
    key.key.keysym.sym = SDLK_AUDIONEXT;
    Push(key);
    // A held letter or arrow key repeats as "again", but a repeated media key is dropped, or
    // holding it would skip track after track.
    key.key.repeat = 1;  // a media key held down: one command
    Push(key);
    key.key.repeat = 0;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Each notch becomes one key press: 2 gives Up (38) twice, and -1 gives Down (40) once.
    wheel.wheel.y = 2;
    Push(wheel);
    wheel.wheel.y = -1;
    Push(wheel);
    wheel.wheel.y = 1;
    // Flipped means that SDL reports the opposite sign, so this 1 counts as -1 and gives Down.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(wheel);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    host->PollInput();
    EXPECT_EQ(got, (std::vector<std::string>{"down 13", "down 13 again", "up 13", "command 11",
                                             "key 38", "key 38", "key 40", "key 40", "close"}));
}

TEST_F(SdlHostTest, LosingFocusLiftsAHeldPenAndDeactivates) {
    auto focus = [this](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    };
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 21, 41);
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    host->PollInput();
    // The pen is lifted where it was last seen, and before the device hears that it is inactive.
    // The second loss finds no pen down and reports only the change.
    EXPECT_EQ(got, (std::vector<std::string>{"513 10 20", "514 10 20", "inactive", "active",
                                             "inactive"}));
}

// While the device shows no window, the desktop window is put away; restoring it, or a
// click in it where it could not be put away, asks the device to show its window again.
TEST_F(SdlHostTest, AHiddenDeviceIsRestoredFromTheDesktop) {
    SDL_Event restored{};
    restored.type = SDL_WINDOWEVENT;
    restored.window.event = SDL_WINDOWEVENT_RESTORED;
    Push(restored);
    host->PollInput();
    EXPECT_TRUE(got.empty()) << "nothing to restore while a window shows";

    host->SetHidden(true);
    Push(restored);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 20);
    host->PollInput();
    // One comes from the restored event and one from the press; the release adds nothing.
    EXPECT_EQ(got, (std::vector<std::string>{"restore", "restore"})) << "and no pen";

    host->SetHidden(false);
    got.clear();
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20);
    host->PollInput();
    EXPECT_EQ(got, (std::vector<std::string>{"513 10 10"}));
}

TEST_F(SdlHostTest, WakeEndsAWaitWithoutADeadline) {
    // The pause gives the main thread time to be inside its wait, so that the wake has to cross
    // threads.
    std::thread waker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        host->Wake();
    });
    EXPECT_TRUE(host->WaitForInput(std::nullopt));
    // Must come before the thread object goes: destroying one that can still be joined ends the
    // program.
    waker.join();
    EXPECT_TRUE(got.empty());
}

TEST_F(SdlHostTest, AWaitEndsAtItsDeadline) {
    // Takes the events that opening the window left in the queue, which would end the first wait
    // at once.
    host->PollInput();
    const auto deadline = clock.Now() + 30;
    // Window events may end a wait early; without them it ends at the deadline, never later.
    for (int i = 0; i < 100 && clock.Now() < deadline; ++i) {
        EXPECT_TRUE(host->WaitForInput(deadline));
    }
    EXPECT_GE(clock.Now(), deadline);
}

TEST_F(SdlHostTest, PresentShowsTheScreenScaledOnlyWhenItChanged) {
    // What the window shows at a point of the device screen (both window pixels of it).
    auto shown = [this](int x, int y) {
        SDL_Surface* window = SDL_GetWindowSurface(host->window());
        auto at = [window](int wx, int wy) {
            // Rows are found by pitch, since a surface row may be longer than its pixels. Four
            // bytes per pixel are assumed, and the mask drops the top byte, which holds no colour.
            return *reinterpret_cast<const std::uint32_t*>(
                       static_cast<const std::uint8_t*>(window->pixels) + wy * window->pitch +
                       wx * 4) &
                   0xFFFFFFu;
        };
        // Compares two opposite corners of the 2x2 block that one device pixel fills. If they
        // differ the result is 0xDEAD, which matches no colour expected below.
        const std::uint32_t first = at(2 * x, 2 * y);
        return first == at(2 * x + 1, 2 * y + 1) ? first : 0xDEADu;
    };
    screen.pixels[0] = 0xFF0000;
    screen.pixels[1] = 0x00FF00;
    screen.pixels[240 * 319 + 239] = 0x0000FF;
    // Marks the pixels as changed; Present goes by this mark and does not compare them.
    screen.Touch();
    host->Present();
    EXPECT_EQ(shown(0, 0), 0xFF0000u);
    EXPECT_EQ(shown(1, 0), 0x00FF00u);
    EXPECT_EQ(shown(239, 319), 0x0000FFu);

    // Unchanged, the window is left alone; a change of generation or power repaints it.
    SDL_FillRect(SDL_GetWindowSurface(host->window()), nullptr, 0x123456);
    host->Present();
    // The colour painted straight onto the window is still there, so Present drew nothing.
    EXPECT_EQ(shown(0, 0), 0x123456u);
    screen.powerOn = false;
    host->Present();
    // Switched off, the screen shows black but keeps its pixels, which are back below without
    // another Touch.
    EXPECT_EQ(shown(0, 0), 0u);
    EXPECT_EQ(shown(1, 0), 0u);
    screen.powerOn = true;
    host->Present();
    EXPECT_EQ(shown(1, 0), 0x00FF00u);

    // So does an exposure of the window.
    SDL_FillRect(SDL_GetWindowSurface(host->window()), nullptr, 0x123456);
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    Push(exposed);
    // No Present follows: the exposure is repainted while the events are handled.
    host->PollInput();
    EXPECT_EQ(shown(0, 0), 0xFF0000u);
}

TEST_F(SdlHostTest, TheScreenSaverIsHeldOffOnlyWhenAsked) {
    // SDL turns the screen saver off by default, so this shows that the host leaves it on until
    // asked.
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    host->KeepAwake();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}

TEST_F(SdlHostTest, APersonAnswersMessageBoxesWhichAreAlsoSaidOnStderr) {
    EXPECT_TRUE(host->Interactive());
    // Starts before the box is shown, as only what is written from here on is caught.
    testing::internal::CaptureStderr();
    host->ShowMessageBox(u"Error", u"Error creating main window");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Error creating main window\n");
}

TEST_F(SdlHostTest, AudioIsPulledUntilClosed) {
    // Atomic because SDL calls for audio on a thread of its own while this one reads the count.
    std::atomic<long> frames{0};
    ASSERT_TRUE(host->Audio()->Open({44100, 2, 4096}, [&](std::int16_t* out, int n) {
        // A frame holds one sample for each of the two channels, so n frames are 2 * n samples.
        std::fill(out, out + 2 * n, std::int16_t{0});
        frames += n;
    }));
    // Gives the audio thread up to 200 times 10 ms, two seconds, to ask for the first time.
    for (int i = 0; i < 200 && frames == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host->Audio()->Close();
    // Read after Close, so a pull that was still running is counted and can't look like a late
    // one.
    const long pulled = frames;
    EXPECT_GT(pulled, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(frames, pulled) << "nothing is pulled once closed";
}

// Full screen on the off-screen driver's display of 1024x768: the face at twice its size,
// centred on black, and the pen mapped through the same place.
class SdlFullscreenTest : public SdlHostTest {
  protected:
    // The scale of 2 stays in the placement and becomes the window's zoom once full screen is
    // left.
    SdlFullscreenTest() { placement.fullscreen = true; }

    std::uint32_t WindowPixel(int x, int y) {
        const SDL_Surface* window = SDL_GetWindowSurface(host->window());
        return *reinterpret_cast<const std::uint32_t*>(
                   static_cast<const std::uint8_t*>(window->pixels) + y * window->pitch + x * 4) &
               0xFFFFFFu;
    }

    // Expects the face's top left corner at (x, y) in window pixels, with equal margins on
    // opposite sides. It draws the first and last device pixels and looks for them at the face's
    // outer corners: for (272, 64) at zoom 2 these are (272, 64) and (751, 703). Margins of 0, as
    // in a plain window, have no black to check.
    void ExpectTheFaceAt(int x, int y, int scale) {
        const SDL_Surface* window = SDL_GetWindowSurface(host->window());
        ASSERT_TRUE(window);
        EXPECT_EQ(std::tuple(host->face().x, host->face().y, host->face().scale),
                  std::tuple(x, y, scale));
        screen.pixels[0] = 0xFF0000;
        screen.pixels[240 * 319 + 239] = 0x0000FF;
        screen.Touch();
        host->Present();
        EXPECT_EQ(WindowPixel(x, y), 0xFF0000u);
        EXPECT_EQ(WindowPixel(x + 240 * scale - 1, y + 320 * scale - 1), 0x0000FFu);
        // Face and margins must fill the window exactly: 480 + 2 * 272 = 1024 and 640 + 2 * 64 =
        // 768.
        EXPECT_EQ(std::pair(window->w, window->h),
                  std::pair(240 * scale + 2 * x, 320 * scale + 2 * y));
        if (x > 0) {
            EXPECT_EQ(WindowPixel(x - 1, y), 0u) << "black left of the face";
            EXPECT_EQ(WindowPixel(window->w - 1, window->h - 1), 0u) << "and right of it";
        }
        if (y > 0) {
            EXPECT_EQ(WindowPixel(x, y - 1), 0u) << "black above the face";
        }
    }
};

TEST_F(SdlFullscreenTest, TheFaceFillsTheDisplayCentredOnBlack) {
    ASSERT_TRUE(host->fullscreen());
    // Without this colour underneath, a margin that was never painted could pass for black.
    SDL_FillRect(SDL_GetWindowSurface(host->window()), nullptr, 0x123456);
    ExpectTheFaceAt(272, 64, 2);
}

TEST_F(SdlFullscreenTest, ThePenIsPlacedThroughTheFacesZoomAndPlace) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);  // on the black: no pen
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 272 + 21, 64 + 41);
    // Relative to the face this is (-272, 703), halved to (-136, 351) and held to (0, 319).
    Motion(0, 767);  // off the face while down: its nearest edge
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 272 + 479, 64 + 639);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // The fraction is of the whole window, margins included: 512 of 1024 is 240 into the face, so
    // device x 120, and y gives 160 in the same way.
    finger.tfinger.x = (272.0f + 240) / 1024;
    finger.tfinger.y = (64.0f + 320) / 768;
    Push(finger);
    host->PollInput();
    EXPECT_EQ(got,
              (std::vector<std::string>{"513 10 20", "512 0 319", "514 239 319", "513 120 160"}));
}

// F11 goes back to the window at its zoom, and again to the whole display; held down, its
// repeats change nothing.
TEST_F(SdlFullscreenTest, F11TogglesFullScreen) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    Push(key);
    host->PollInput();
    EXPECT_FALSE(host->fullscreen());
    // Redraws and reads the surface anew, since leaving full screen changes the window's size.
    ExpectTheFaceAt(0, 0, 2);
    int width = 0, height = 0;
    SDL_GetWindowSize(host->window(), &width, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(480, 640));

    // No release was pushed in between, so this flag alone tells a held key from a new press.
    key.key.repeat = 1;
    Push(key);
    host->PollInput();
    EXPECT_FALSE(host->fullscreen());
    key.key.repeat = 0;
    Push(key);
    host->PollInput();
    EXPECT_TRUE(host->fullscreen());
    ExpectTheFaceAt(272, 64, 2);
    EXPECT_TRUE(got.empty()) << "F11 is no device key";
}

}  // namespace
}  // namespace gyrola::device
