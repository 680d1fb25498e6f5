#include "user/window_table.h"

namespace gyrola::device {

namespace {

// A handle is 4 x (slot + 1) + 0x10000 x generation: never zero, and its low bits stay
// clear so that SetForegroundWindow's "OR 1" form can be told apart and stripped.
constexpr HandleLayout kWindowHandles{
    .base = 0, .indexShift = 2, .indexBits = 14, .generationBits = 15};

std::uintptr_t ValueOf(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

}  // namespace

WindowTable::WindowTable() : slots_(kWindowHandles) {}

Window* WindowTable::Find(HWND hwnd) const {
    const std::unique_ptr<Window>* window = slots_.Find(ValueOf(hwnd));
    return window ? window->get() : nullptr;
}

Window* WindowTable::Add(std::unique_ptr<Window> window) {
    Window* added = window.get();
    const std::uintptr_t handle = slots_.Add(std::move(window));
    if (!handle) return nullptr;
    added->handle = reinterpret_cast<HWND>(handle);
    added->serial = nextSerial_++;
    return added;
}

void WindowTable::Remove(HWND hwnd) {
    slots_.Remove(ValueOf(hwnd));
}

}  // namespace gyrola::device
