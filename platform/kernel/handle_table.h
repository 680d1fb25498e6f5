// The kernel's handle tables: generation-checked slots shared between threads, whose objects
// stay alive for a caller that found them while another thread closes the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/slot_table.h"

namespace gyrola::device {

/// A tagged table's handles: the tag in the top byte, the generation and the slot number in
/// the bits below it. With 64-bit pointers both get 24 bits, and the tag keeps every handle
/// above user space. With 32-bit pointers both get 12 (4,094 live handles; a closed handle
/// comes back only after its slot has been reused 4,095 times), and a handle may have a
/// pointer's value, which nothing here takes it for.
inline HandleLayout TaggedLayout(std::uint8_t tag) {
    constexpr unsigned kPointerBits = sizeof(std::uintptr_t) * 8;
    constexpr unsigned kFieldBits = kPointerBits >= 64 ? 48 : kPointerBits - 8;
    return {.base = std::uintptr_t{tag} << (kPointerBits - 8),
            .indexShift = 0,
            .indexBits = kFieldBits / 2,
            .generationBits = kFieldBits / 2};
}

template <typename T>
class TaggedHandleTable {
  public:
    /// `tag` (not 0) marks the table's handles, so that tables never share a value and no
    /// handle is null or INVALID_HANDLE_VALUE.
    explicit TaggedHandleTable(std::uint8_t tag) : slots_(TaggedLayout(tag)) {}

    /// Stores `object` and returns its handle, or 0 when every slot is taken.
    std::uintptr_t Add(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        return slots_.Add(std::move(object));
    }

    /// The object of a live handle, or null. The caller's copy keeps it alive if another thread
    /// closes the handle meanwhile.
    std::shared_ptr<T> Find(std::uintptr_t handle) const {
        std::lock_guard lock(mutex_);
        const std::shared_ptr<T>* object = slots_.Find(handle);
        return object ? *object : nullptr;
    }

    /// Removes a live handle and returns its object, or null when the handle is not live.
    std::shared_ptr<T> Remove(std::uintptr_t handle) {
        std::lock_guard lock(mutex_);
        std::optional<std::shared_ptr<T>> object = slots_.Remove(handle);
        return object ? std::move(*object) : nullptr;
    }

    std::size_t LiveCount() const {
        std::lock_guard lock(mutex_);
        return slots_.LiveCount();
    }

  private:
    mutable std::mutex mutex_;
    SlotTable<std::shared_ptr<T>> slots_;
};

}  // namespace gyrola::device
