// A headless device running the player, for the player's tests: boots with the program's
// resources, runs the start-up that WinMain runs before its blocking loop, and dispatches
// messages until the queue is idle.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "core/device.h"
#include "core/input.h"
#include "player_resources.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "shell/startup.h"
#include "skin/layout.h"
#include "support/test_device.h"
#include "win/windows.h"

namespace gyrola::test {

// The instance handle the tests hand to the player.
inline const HINSTANCE PLAYER_INSTANCE =
    reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x10000));

class PlayerDevice {
  public:
    /// Boots a device with the program's resources (or `resources`), after `adjust`, on the
    /// headless host or the one `makeHost` makes.
    explicit PlayerDevice(const std::function<void(device::Options&)>& adjust = {},
                          std::span<const device::Resource> resources = PlayerResources(),
                          device::ScopedDevice::HostFactory makeHost = {})
        : device_(
              [&](device::Options& options) {
                  options.resources = resources;
                  if (adjust) adjust(options);
              },
              std::move(makeHost)) {
        ResetAppState();
    }
    /// Closes the player's windows, if it still runs, before the device goes.
    ~PlayerDevice() {
        if (IsWindow(g_app.hwndMain)) DestroyWindow(g_app.hwndMain);
        ResetAppState();
    }
    PlayerDevice(const PlayerDevice&) = delete;
    PlayerDevice& operator=(const PlayerDevice&) = delete;

    TestDevice& test() { return device_; }
    device::Device& device() { return device_.device(); }

    /// WinMain's start-up up to its message loop: the main window, the full screen and the
    /// deferred start-up posted. False when the main window could not be made.
    bool Launch() {
        g_app.hInst = PLAYER_INSTANCE;
        CreateMainWindow(g_app.hInst);
        if (!g_app.hwndMain) return false;
        SHFullScreen(g_app.hwndMain, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
        PostMessageW(g_app.hwndMain, WM_DEFERRED_INIT, 0, 0);
        return true;
    }

    /// Launch and run until the queue is idle: the player is up, its face painted.
    bool Start() {
        if (!Launch()) return false;
        Pump();
        return true;
    }

    /// Dispatches every queued message, as the loop would, until none is left. Returns false
    /// once WM_QUIT came.
    bool Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit_ = true;
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return !quit_;
    }

    bool quit() const { return quit_; }

    /// Hands a pen event to the window system, without dispatching it.
    static void QueuePen(UINT message, int x, int y) { device::input::Pen(message, x, y); }

    /// A pen event, dispatched with everything it causes.
    void Pen(UINT message, int x, int y) {
        QueuePen(message, x, y);
        Pump();
    }

    void Tap(int x, int y) {
        Pen(WM_LBUTTONDOWN, x, y);
        Pen(WM_LBUTTONUP, x, y);
    }

    /// A tap in the middle of `area`, as on a button.
    void Tap(const RECT& area) {
        const POINT at = RectMiddle(area);
        Tap(at.x, at.y);
    }

    /// The screen pixel at (x, y) as a COLORREF (0x00BBGGRR).
    COLORREF ScreenPixel(int x, int y) {
        std::uint32_t rgb = device().screen.At(x, y);
        return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8),
                   static_cast<BYTE>(rgb));
    }

  private:
    TestDevice device_;
    bool quit_ = false;
};

}  // namespace gyrola::test
