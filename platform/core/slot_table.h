// The slots behind a family's handles (kernel objects, drawing objects, windows). A handle
// names a slot and the generation the slot was in when the handle was made, so a removed
// handle, the old handle of a reused slot or a made-up value is recognised as invalid.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace gyrola::device {

/// Where a table's handles keep their parts:
///   base | generation << (indexShift + indexBits) | (slot + 1) << indexShift
/// Every bit outside the two fields equals `base`, which a family uses as its tag.
struct HandleLayout {
    std::uintptr_t base = 0;      // the bits outside the fields; tells tables apart
    unsigned indexShift = 0;      // low bits every handle leaves clear
    unsigned indexBits = 0;       // width of the slot number
    unsigned generationBits = 0;  // width of the generation
};

template <typename T>
class SlotTable {
  public:
    /// Handles are never 0: slot numbers and generations both start at 1. The all-ones slot
    /// number is never handed out, so no handle is all ones (INVALID_HANDLE_VALUE) either.
    explicit SlotTable(HandleLayout layout) : layout_(layout) {
        assert(layout.indexBits >= 2 && layout.generationBits >= 1);
        assert(layout.indexShift + layout.indexBits + layout.generationBits <=
               sizeof(std::uintptr_t) * 8);
        assert((layout.base & FieldBits()) == 0);
    }

    /// Stores `value` and returns its handle; 0 when every slot is taken.
    std::uintptr_t Add(T value) {
        std::size_t index;
        if (!free_.empty()) {
            index = free_.front();
            free_.pop_front();
        } else if (slots_.size() + 1 < IndexMask()) {
            index = slots_.size();
            slots_.emplace_back();
        } else {
            return 0;
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::move(value));
        ++live_;
        return layout_.base | (std::uintptr_t{slot.generation} << GenerationShift()) |
               (std::uintptr_t{index + 1} << layout_.indexShift);
    }

    /// The value behind a live handle; null for a removed, stale or made-up one.
    T* Find(std::uintptr_t handle) {
        const std::optional<std::size_t> index = IndexOf(handle);
        return index ? &*slots_[*index].value : nullptr;
    }
    const T* Find(std::uintptr_t handle) const {
        const std::optional<std::size_t> index = IndexOf(handle);
        return index ? &*slots_[*index].value : nullptr;
    }

    /// Frees a live handle's slot and hands back its value; nothing when the handle is not
    /// live. The slot is reused only after every slot freed before it, to delay reuse.
    std::optional<T> Remove(std::uintptr_t handle) {
        const std::optional<std::size_t> index = IndexOf(handle);
        if (!index) return std::nullopt;
        Slot& slot = slots_[*index];
        std::optional<T> value = std::move(slot.value);
        slot.value.reset();
        slot.generation = slot.generation == GenerationMask() ? 1 : slot.generation + 1;
        free_.push_back(*index);
        --live_;
        return value;
    }

    /// Values stored and not yet removed.
    std::size_t LiveCount() const { return live_; }

    /// Calls `visit(value)` for every live value, in slot order.
    template <typename Visit>
    void ForEach(Visit visit) {
        for (Slot& slot : slots_) {
            if (slot.value) visit(*slot.value);
        }
    }

  private:
    struct Slot {
        std::uintptr_t generation = 1;  // fits the handle's field
        std::optional<T> value;         // empty while the slot is free
    };

    std::uint64_t IndexMask() const { return (std::uint64_t{1} << layout_.indexBits) - 1; }
    std::uintptr_t GenerationMask() const {
        return static_cast<std::uintptr_t>((std::uint64_t{1} << layout_.generationBits) - 1);
    }
    unsigned GenerationShift() const { return layout_.indexShift + layout_.indexBits; }
    std::uintptr_t FieldBits() const {
        const unsigned width = layout_.indexBits + layout_.generationBits;
        const std::uintptr_t fields = width >= sizeof(std::uintptr_t) * 8
                                          ? ~std::uintptr_t{0}
                                          : (std::uintptr_t{1} << width) - 1;
        return fields << layout_.indexShift;
    }

    std::optional<std::size_t> IndexOf(std::uintptr_t handle) const {
        if ((handle & ~FieldBits()) != layout_.base) return std::nullopt;
        const std::uint64_t number = (handle >> layout_.indexShift) & IndexMask();
        const std::uintptr_t generation = (handle >> GenerationShift()) & GenerationMask();
        if (number == 0 || number > slots_.size()) return std::nullopt;
        const Slot& slot = slots_[number - 1];
        if (!slot.value || slot.generation != generation) return std::nullopt;
        return number - 1;
    }

    HandleLayout layout_;
    std::deque<Slot> slots_;        // a deque keeps values in place while slots are added
    std::deque<std::size_t> free_;  // oldest freed first
    std::size_t live_ = 0;
};

}  // namespace gyrola::device
