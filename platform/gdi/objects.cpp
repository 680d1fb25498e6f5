/*
 * Keeps drawing objects in reusable slots and turns handles back into them. Lookups go through
 * IndexOf, which accepts a handle only while its generation matches the slot's. Removal advances
 * that generation before the slot joins the free list, so the old handle is already dead when Add
 * reuses the slot.
 */
#include "gdi/objects.h"

namespace gyrola::device {

namespace {

// A handle is (generation << kIndexBits) | (index + 1): never null, at least 1 << kIndexBits so
// that small integers never pass for a handle, and 32 bits wide as on the handheld.
constexpr unsigned kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

}  // namespace

// Slot 0 in generation 1 becomes 0x100001.
void* HandleTable::MakeHandle(std::size_t index, std::uint32_t generation) {
    const std::uintptr_t value =
        (static_cast<std::uintptr_t>(generation) << kIndexBits) | (index + 1);
    return reinterpret_cast<void*>(value);
}

std::optional<std::size_t> HandleTable::IndexOf(const void* handle) const {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    // Wider values are refused before the cast below, which would drop their upper bits and could
    // make them match a live slot.
    if (value > 0xFFFFFFFFu) return std::nullopt;
    const std::uint32_t low = static_cast<std::uint32_t>(value) & kIndexMask;
    const std::uint32_t generation = static_cast<std::uint32_t>(value) >> kIndexBits;
    if (low == 0 || low > slots_.size()) return std::nullopt;
    const Slot& slot = slots_[low - 1];
    if (slot.generation != generation || std::holds_alternative<std::monostate>(slot.object)) {
        return std::nullopt;
    }
    return low - 1;
}

HandleTable::Slot* HandleTable::Find(const void* handle) {
    const std::optional<std::size_t> index = IndexOf(handle);
    return index ? &slots_[*index] : nullptr;
}

void* HandleTable::Add(GdiObject object, bool stock) {
    std::size_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // The highest index is kIndexMask - 1, so index + 1 still fits the low 20 bits.
        if (slots_.size() >= kIndexMask) return nullptr;
        index = slots_.size();
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    slot.stock = stock;
    if (!stock) ++live_;
    return MakeHandle(index, slot.generation);
}

bool HandleTable::IsStock(const void* handle) {
    const Slot* slot = Find(handle);
    return slot && slot->stock;
}

bool HandleTable::Remove(const void* handle) {
    const std::optional<std::size_t> index = IndexOf(handle);
    if (!index || slots_[*index].stock) return false;
    Slot& slot = slots_[*index];
    slot.object = std::monostate{};
    slot.generation = (slot.generation + 1) & kGenerationMask;
    // Generation 0 is skipped on wrapping (4095 is followed by 1), which keeps every handle at or
    // above 1 << 20.
    if (slot.generation == 0) slot.generation = 1;
    free_.push_back(*index);
    // Stock objects were turned away above and never counted in Add, so the count stays balanced.
    --live_;
    return true;
}

}  // namespace gyrola::device
