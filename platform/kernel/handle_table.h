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

template <typename T>
class TaggedHandleTable {
  public:
    /// `tag` (16 bits) marks the table's handles, so that tables never share a value and no
    /// handle is null, INVALID_HANDLE_VALUE or a user-space pointer.
    explicit TaggedHandleTable(std::uint16_t tag)
        : slots_({.base = std::uintptr_t{tag} << 48,
                  .indexShift = 0,
                  .indexBits = 24,
                  .generationBits = 24}) {}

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
    static_assert(sizeof(std::uintptr_t) == 8, "handles are 64-bit tagged values");

    mutable std::mutex mutex_;
    SlotTable<std::shared_ptr<T>> slots_;
};

}  // namespace gyrola::device
