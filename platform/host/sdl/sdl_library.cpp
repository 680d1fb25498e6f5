/*
 * Defines the SDL functions the host calls as thin forwarders to the SDL library, which is opened
 * while the program runs, so a machine without it gets a reported failure instead of a program
 * that cannot start. One macro list drives three expansions: a struct of function pointers, the
 * forwarders with SDL's own names, and the lookups that fill the struct. LoadSdl fills the struct
 * and publishes it through an atomic pointer, and each forwarder reads that pointer on each call.
 * LoadSdl must therefore have returned true before any SDL call, which is why SdlHost::Start
 * begins with it.
 */
#include "host/sdl/sdl_library.h"

#include <SDL2/SDL.h>

#include <atomic>

#include "core/run_time_library.h"

// Each SDL call the host (and its tests) make: its result, name, parameters and the arguments to
// pass on. A call missing here fails to link, for the program links no SDL library.
#define GYROLA_SDL_CALLS(X)                                                                     \
    X(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))                               \
    X(SDL_Surface*, SDL_CreateRGBSurfaceWithFormat,                                             \
      (Uint32 flags, int w, int h, int depth, Uint32 format), (flags, w, h, depth, format))     \
    X(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,                                         \
      (void* pixels, int w, int h, int depth, int pitch, Uint32 format),                        \
      (pixels, w, h, depth, pitch, format))                                                     \
    X(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 f), \
      (title, x, y, w, h, f))                                                                   \
    X(void, SDL_DestroyWindow, (SDL_Window * window), (window))                                 \
    X(void, SDL_DisableScreenSaver, (void), ())                                                 \
    X(void, SDL_EnableScreenSaver, (void), ())                                                  \
    X(int, SDL_FillRect, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color),               \
      (dst, rect, color))                                                                       \
    X(void, SDL_FreeSurface, (SDL_Surface * surface), (surface))                                \
    X(const char*, SDL_GetCurrentVideoDriver, (void), ())                                       \
    X(int, SDL_GetDefaultAudioInfo, (char** name, SDL_AudioSpec* spec, int capture),            \
      (name, spec, capture))                                                                    \
    X(int, SDL_GetDisplayBounds, (int display, SDL_Rect* rect), (display, rect))                \
    X(int, SDL_GetDisplayUsableBounds, (int display, SDL_Rect* rect), (display, rect))          \
    X(const char*, SDL_GetError, (void), ())                                                    \
    X(const char*, SDL_GetHint, (const char* name), (name))                                     \
    X(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window))                          \
    X(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))           \
    X(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window))                      \
    X(int, SDL_Init, (Uint32 flags), (flags))                                                   \
    X(int, SDL_InitSubSystem, (Uint32 flags), (flags))                                          \
    X(SDL_bool, SDL_IsScreenSaverEnabled, (void), ())                                           \
    X(void, SDL_MinimizeWindow, (SDL_Window * window), (window))                                \
    X(SDL_AudioDeviceID, SDL_OpenAudioDevice,                                                   \
      (const char* device, int capture, const SDL_AudioSpec* want, SDL_AudioSpec* have,         \
       int changes),                                                                            \
      (device, capture, want, have, changes))                                                   \
    X(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause), (dev, pause))             \
    X(int, SDL_PollEvent, (SDL_Event * event), (event))                                         \
    X(int, SDL_PushEvent, (SDL_Event * event), (event))                                         \
    X(void, SDL_Quit, (void), ())                                                               \
    X(void, SDL_RaiseWindow, (SDL_Window * window), (window))                                   \
    X(Uint32, SDL_RegisterEvents, (int count), (count))                                         \
    X(void, SDL_RestoreWindow, (SDL_Window * window), (window))                                 \
    X(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))              \
    X(void, SDL_SetWindowBordered, (SDL_Window * window, SDL_bool on), (window, on))            \
    X(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))       \
    X(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface * icon), (window, icon))       \
    X(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))         \
    X(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))             \
    X(void, SDL_ShowWindow, (SDL_Window * window), (window))                                    \
    X(int, SDL_UpdateWindowSurface, (SDL_Window * window), (window))                            \
    X(int, SDL_UpperBlitScaled,                                                                 \
      (SDL_Surface * src, const SDL_Rect* from, SDL_Surface* dst, SDL_Rect* to),                \
      (src, from, dst, to))                                                                     \
    X(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))            \
    X(Uint32, SDL_WasInit, (Uint32 flags), (flags))

namespace {

// The library's own entry points, found once by LoadSdl.
struct SdlCalls {
// The pointer's type comes from SDL.h's own declaration, so it cannot drift from the header. The
// leading :: is needed because the member has the same name as the function. decltype does not
// evaluate its operand, so this asks nothing of the linker.
#define GYROLA_SDL_POINTER(result, name, params, args) decltype(&::name) name = nullptr;
    // A pointer stays null until its lookup fills it.
    GYROLA_SDL_CALLS(GYROLA_SDL_POINTER)
#undef GYROLA_SDL_POINTER
};

// The table once loaded: the host's calls are made only after LoadSdl said so.
std::atomic<const SdlCalls*> g_sdl{nullptr};

}  // namespace

// The host's SDL calls, passed on to the library.
extern "C" {
// For example, the SDL_PollEvent entry becomes int SDL_PollEvent(SDL_Event * event) { return
// g_sdl.load(std::memory_order_acquire)->SDL_PollEvent(event); }. The same return serves the void
// calls, since C++ lets a void function return a void expression. There is no null check: before
// LoadSdl has stored the table there is nothing to call through.
#define GYROLA_SDL_FORWARD(result, name, params, args)           \
    result name params {                                         \
        return g_sdl.load(std::memory_order_acquire)->name args; \
    }
// These definitions must agree with SDL.h, which declares the same C functions: a wrong result or
// parameter type in the list is a compile error. The host's SDL_BlitScaled is SDL's macro for
// SDL_UpperBlitScaled, hence that name in the list.
GYROLA_SDL_CALLS(GYROLA_SDL_FORWARD)
#undef GYROLA_SDL_FORWARD
}

namespace gyrola::device {

// On false no SDL call may follow, not even SDL_GetError, so the reason travels through `why`;
// Start returns it at once.
bool LoadSdl(std::string* why) {
    // g_sdl keeps this pointer and nothing here frees it, so the table has to outlive the last SDL
    // call.
    const SdlCalls* calls = LoadRunTimeCalls<SdlCalls>(
        [](SdlCalls& found, std::string& failure) {
            // The name SDL 2's shared library is installed under for running programs; the plain
            // libSDL2.so usually comes with the development package.
            constexpr const char* kSoname = "libSDL2-2.0.so.0";
            void* library = OpenRunTimeLibrary(kSoname, failure);
            // Without a library there is nothing to search, and the pointers keep their nullptr.
            if (!library) return;
// #name turns the entry into the symbol to look for, so the text searched and the member filled
// cannot differ.
#define GYROLA_SDL_FIND(result, name, params, args) \
    FindRunTimeCall(library, kSoname, #name, found.name, failure);
            // One lookup per entry, with no check between them.
            GYROLA_SDL_CALLS(GYROLA_SDL_FIND)
#undef GYROLA_SDL_FIND
        },
        why);
    // The release store pairs with the forwarders' acquire load: a thread that sees the pointer
    // also sees the filled table behind it.
    if (calls) g_sdl.store(calls, std::memory_order_release);
    return calls != nullptr;
}

}  // namespace gyrola::device
