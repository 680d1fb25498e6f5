/*
 * Connects requests from other players to this device's windows. Lookups and the existence check
 * are answered at once from the published directory, while the actions are queued with PostTask
 * and run later on the GUI thread. A reply therefore never waits for the action or reports its
 * outcome.
 */
#include "user/instance_windows.h"

#include "core/input.h"
#include "user/user_state.h"
#include "win/user.h"

namespace gyrola::device {

namespace {

// An empty result means the directory does not list the window. Each task checks IsWindow again,
// because the window may be destroyed before the task runs.
std::optional<std::uint64_t> Act(Device& device, HWND hwnd, const instance::Request& request) {
    const auto window = device.user->directory.Get(hwnd);
    if (!window) return std::nullopt;
    switch (request.op) {
        case instance::Op::Show:
            input::PostTask([&device, hwnd, cmd = request.cmdShow] {
                if (!IsWindow(hwnd)) return;
                ShowWindow(hwnd, cmd);
                if (cmd != SW_HIDE) device.host->Raise();
            });
            // This is the visibility as published when the request arrived, not the effect of the
            // queued ShowWindow.
            return window->visible ? 1u : 0u;
        case instance::Op::Foreground:
            input::PostTask([hwnd] {
                if (IsWindow(hwnd)) SetForegroundWindow(hwnd);
            });
            return 0;
        default:
            // The request is copied into the task, since the caller's reference may be gone by the
            // time it runs.
            input::PostTask([hwnd, r = request] {
                if (!IsWindow(hwnd)) return;
                PostMessageW(hwnd, r.message, static_cast<WPARAM>(r.wParam),
                             static_cast<LPARAM>(r.lParam));
            });
            return 0;
    }
}

}  // namespace

// Both hooks keep a reference to the device, so it must outlive them and the Show tasks they
// queue.
instance::WindowHooks InstanceWindows(Device& device) {
    return {
        [&device](std::u16string_view className, std::u16string_view title) -> HWND {
            const auto found = device.user->directory.Find(className, title);
            return found ? found->hwnd : nullptr;
        },
        [&device](HWND hwnd, const instance::Request& request) {
            return Act(device, hwnd, request);
        },
    };
}

}  // namespace gyrola::device
