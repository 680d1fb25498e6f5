// State of the device's user family, owned by the Device record: classes, windows, the queue,
// timers, focus and the contexts handed out for drawing on windows.
#pragma once

#include <bitset>
#include <memory>
#include <thread>
#include <vector>

#include "core/device.h"
#include "user/message_queue.h"
#include "user/region.h"
#include "user/timer_table.h"
#include "user/window_directory.h"
#include "user/window_table.h"

namespace gyrola::device {

// A context handed out by GetDC or BeginPaint; its clip follows the window arrangement.
struct HeldDc {
    HDC hdc;           // made by CreateScreenDC
    HWND hwnd;         // null for the whole screen (GetDC of no window)
    bool paint;        // BeginPaint's: drawing is limited to `paintArea` as well
    Region paintArea;  // the update region it paints, client coordinates
};

struct UserState {
    explicit UserState(Device& device);
    ~UserState();
    UserState(const UserState&) = delete;
    UserState& operator=(const UserState&) = delete;

    Device& device;
    std::thread::id guiThread;                                // the thread that owns the windows
    std::vector<std::shared_ptr<const WindowClass>> classes;  // registration order
    ATOM nextAtom = 0xC000;                                   // next class atom handed out
    WindowTable windows;                                      // every live window
    WindowDirectory directory;  // the top-level windows, for other threads
    MessageQueue queue;         // shared with other threads
    TimerTable timers;
    std::vector<HeldDc> dcs;  // contexts not yet released
    HWND focus = nullptr;     // keyboard focus
    HWND active = nullptr;    // the active top-level window
    HWND capture = nullptr;   // the window that gets the pen until it lifts
    bool runOver = false;     // the host has no more input: GetMessageW ends the loop
    DWORD fullScreen = 0;     // the last SHFullScreen request
    bool hidden = false;      // every top-level window hidden: the host has put the screen away
    std::bitset<0x80> tracedListMessages;  // LB_ messages (0x0180 up) already traced as unhandled
};

/// The booted device's window system.
inline UserState& User() {
    return *Current().user;
}

/// Destroys the windows still open when the device shuts down; on the thread that owns them.
void DestroyRemainingWindows(UserState& user);

/// Whether the caller runs on the thread that owns the windows.
inline bool OnGuiThread(const UserState& user) {
    return std::this_thread::get_id() == user.guiThread;
}

}  // namespace gyrola::device
