#include "user/window_table.h"

namespace gyrola::device {

namespace {

// A handle is 4 x (slot + 1) + 0x10000 x generation: never zero, and its low bits stay
// clear so that SetForegroundWindow's "OR 1" form can be told apart and stripped.
constexpr std::uint32_t kSlots = 0x3FFF;
constexpr std::uint32_t kGenerations = 0x8000;

HWND MakeHandle(std::uint32_t slot, std::uint32_t generation) {
    const std::uintptr_t value =
        (static_cast<std::uintptr_t>(generation) << 16) | ((slot + 1) << 2);
    return reinterpret_cast<HWND>(value);
}

}  // namespace

Window* WindowTable::Find(HWND hwnd) const {
    const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
    if ((value & 3) != 0) return nullptr;
    const std::uintptr_t slot = ((value & 0xFFFF) >> 2);
    const std::uintptr_t generation = value >> 16;
    if (slot == 0 || slot > slots_.size()) return nullptr;
    const Slot& s = slots_[slot - 1];
    if (s.generation != generation || !s.window) return nullptr;
    return s.window.get();
}

Window* WindowTable::Add(std::unique_ptr<Window> window) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.front();
        free_.pop_front();
    } else if (slots_.size() < kSlots) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        return nullptr;
    }
    Slot& s = slots_[slot];
    window->handle = MakeHandle(slot, s.generation);
    window->serial = nextSerial_++;
    s.window = std::move(window);
    return s.window.get();
}

void WindowTable::Remove(HWND hwnd) {
    if (!Find(hwnd)) return;
    const std::uint32_t slot =
        static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFF) >> 2) - 1;
    Slot& s = slots_[slot];
    s.window.reset();
    s.generation = (s.generation + 1) % kGenerations;
    free_.push_back(slot);
}

}  // namespace gyrola::device
