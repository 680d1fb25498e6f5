// Input from the host: the pen, keys, the close button and tasks for the GUI thread.
#include "core/input.h"

#include <algorithm>

#include "user/geometry.h"
#include "user/windowing.h"
#include "win/media.h"

namespace gyrola::device::input {

namespace {

// Hosts deliver input on the GUI thread; from any other thread it is handed over as a task.
bool HandOver(UserState& user, std::function<void()> deliver) {
    if (OnGuiThread(user)) return false;
    PostTask(std::move(deliver));
    return true;
}

// Keyboard lParam: repeat count 1 in bits 0-15; bit 30 says the key was down before (an
// auto-repeat, or any key-up), bit 31 that it is going up.
constexpr LPARAM kKeyDownBits = 1;
constexpr LPARAM kKeyRepeatBits = 0x40000001;
constexpr LPARAM kKeyUpBits = 0xC0000001;

// A key message to the focus window, else to the active one.
void PostKey(UserState& user, UINT message, UINT vk, LPARAM bits) {
    HWND target = user.windows.Find(user.focus) ? user.focus : user.active;
    if (!user.windows.Find(target)) return;
    const auto now = static_cast<DWORD>(user.device.clock.Now());
    user.queue.PostInput(MSG{target, message, vk, bits, now, user.queue.PenPoint()});
}

}  // namespace

void Pen(UINT message, int x, int y) {
    UserState& user = User();
    if (HandOver(user, [=] { Pen(message, x, y); })) return;
    const POINT pt{x, y};
    user.queue.SetPenPoint(pt);
    HWND target = user.capture;
    if (message == WM_LBUTTONDOWN) {
        // The window under the pen takes it until it lifts, and its top-level window
        // becomes the active one.
        target = WindowAt(user, pt);
        user.capture = target;
        if (!target) return;
        if (const HWND root = RootOf(user, target); root != user.active) {
            Activate(user, root, WA_CLICKACTIVE);
        }
    }
    const Window* w = user.windows.Find(target);
    if (message == WM_LBUTTONUP) user.capture = nullptr;
    if (!w) return;
    const RECT client = ClientOnScreen(user, *w);
    const auto cx = static_cast<WORD>(x - client.left);
    const auto cy = static_cast<WORD>(y - client.top);
    const WPARAM keys = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
    const MSG msg{
        target, message, keys, MAKELPARAM(cx, cy), static_cast<DWORD>(user.device.clock.Now()), pt};
    user.queue.PostInput(msg);
}

void Key(UINT vk) {
    UserState& user = User();
    if (HandOver(user, [=] { Key(vk); })) return;
    PostKey(user, WM_KEYDOWN, vk, kKeyDownBits);
    PostKey(user, WM_KEYUP, vk, kKeyUpBits);
}

void KeyDown(UINT vk, bool repeat) {
    UserState& user = User();
    if (HandOver(user, [=] { KeyDown(vk, repeat); })) return;
    PostKey(user, WM_KEYDOWN, vk, repeat ? kKeyRepeatBits : kKeyDownBits);
}

void KeyUp(UINT vk) {
    UserState& user = User();
    if (HandOver(user, [=] { KeyUp(vk); })) return;
    PostKey(user, WM_KEYUP, vk, kKeyUpBits);
}

namespace {

// The program's main window: its first top-level window still alive.
HWND MainWindow(const UserState& user) {
    const Window* first = nullptr;
    for (HWND hwnd : user.windows.TopLevel()) {
        const Window* w = user.windows.Find(hwnd);
        if (!w->destroying && (!first || w->serial < first->serial)) first = w;
    }
    return first ? first->handle : nullptr;
}

}  // namespace

namespace {

// A pen still down lifts first: a handler that waits for it (scanning while a button is held)
// must not hold the end up. Then `message` goes to the main window.
void End(UserState& user, UINT message, WPARAM wParam) {
    if (user.capture) {
        const POINT at = user.queue.PenPoint();
        Pen(WM_LBUTTONUP, at.x, at.y);
    }
    if (const HWND main = MainWindow(user)) PostMessageW(main, message, wParam, 0);
}

}  // namespace

void Close() {
    UserState& user = User();
    if (HandOver(user, [] { Close(); })) return;
    End(user, WM_CLOSE, 0);
}

void Quit() {
    UserState& user = User();
    if (HandOver(user, [] { Quit(); })) return;
    End(user, WM_COMMAND, IDM_QUIT);
}

void AppCommand(short command, WORD source) {
    UserState& user = User();
    if (HandOver(user, [=] { AppCommand(command, source); })) return;
    const HWND main = MainWindow(user);
    if (!main) return;
    const auto bits = static_cast<WORD>(static_cast<WORD>(command) | source);
    PostMessageW(main, WM_APPCOMMAND, reinterpret_cast<WPARAM>(main), MAKELPARAM(0, bits));
}

void MediaCommand(UINT message, WPARAM wParam, LPARAM lParam) {
    UserState& user = User();
    if (HandOver(user, [=] { MediaCommand(message, wParam, lParam); })) return;
    if (const HWND main = MainWindow(user)) PostMessageW(main, message, wParam, lParam);
}

void Restore() {
    UserState& user = User();
    if (HandOver(user, [] { Restore(); })) return;
    if (!user.hidden) return;
    if (const HWND main = MainWindow(user)) ShowWindow(main, SW_SHOW);
}

void Activation(bool active) {
    UserState& user = User();
    if (HandOver(user, [=] { Activation(active); })) return;
    if (!active) {
        Activate(user, nullptr, WA_INACTIVE);
    } else if (!user.active) {
        ActivateNext(user);
    }
}

void PostTask(std::function<void()> task) {
    UserState& user = User();
    user.queue.PostTask(std::move(task));
    if (!OnGuiThread(user)) user.device.host->Wake();
}

}  // namespace gyrola::device::input
