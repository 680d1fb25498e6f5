// Generation-checked handle tables: a handle names a slot and the generation it was made in,
// so a closed handle, a reused slot's old handle or a made-up value is recognised as invalid.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace gyrola::device {

template <typename T>
class TaggedHandleTable {
  public:
    /// `tag` (16 bits) marks the table's handles, so that tables never share a value and no
    /// handle is null, INVALID_HANDLE_VALUE or a user-space pointer.
    explicit TaggedHandleTable(std::uint16_t tag) : tag_(tag) {}

    /// Stores `object` and returns its handle, or 0 when every slot is taken.
    std::uintptr_t Add(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        std::uint32_t index;
        if (free_.empty() && slots_.size() > kMask) return 0;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        return Encode(index, slot.generation);
    }

    /// The object of a live handle, or null. The caller's copy keeps it alive if another thread
    /// closes the handle meanwhile.
    std::shared_ptr<T> Find(std::uintptr_t handle) const {
        std::lock_guard lock(mutex_);
        const std::size_t index = IndexOf(handle);
        return index == kNone ? nullptr : slots_[index].object;
    }

    /// Removes a live handle and returns its object, or null when the handle is not live.
    std::shared_ptr<T> Remove(std::uintptr_t handle) {
        std::lock_guard lock(mutex_);
        const std::size_t index = IndexOf(handle);
        if (index == kNone) return nullptr;
        Slot& slot = slots_[index];
        std::shared_ptr<T> object = std::move(slot.object);
        slot.object.reset();
        slot.generation = (slot.generation + 1) & kMask;
        free_.push_back(static_cast<std::uint32_t>(index));
        return object;
    }

    std::size_t LiveCount() const {
        std::lock_guard lock(mutex_);
        return slots_.size() - free_.size();
    }

  private:
    static constexpr int kBits = 24;
    static constexpr std::uint32_t kMask = (1u << kBits) - 1;
    static constexpr std::size_t kNone = ~std::size_t{0};
    static_assert(sizeof(std::uintptr_t) == 8, "handles are 64-bit tagged values");

    struct Slot {
        std::uint32_t generation = 0;
        std::shared_ptr<T> object;
    };

    std::uintptr_t Encode(std::uint32_t index, std::uint32_t generation) const {
        return (static_cast<std::uintptr_t>(tag_) << 48) |
               (static_cast<std::uintptr_t>(generation) << kBits) | index;
    }

    std::size_t IndexOf(std::uintptr_t handle) const {
        if ((handle >> 48) != tag_) return kNone;
        const std::size_t index = handle & kMask;
        const std::uint32_t generation = (handle >> kBits) & kMask;
        if (index >= slots_.size()) return kNone;
        const Slot& slot = slots_[index];
        if (!slot.object || slot.generation != generation) return kNone;
        return index;
    }

    const std::uint16_t tag_;
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace gyrola::device
