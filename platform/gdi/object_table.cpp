#include "gdi/object_table.h"

namespace gyrola::device {

namespace {

// A handle is (generation << 20) | (slot + 1): never null, at least 1 << 20 so that small
// integers never pass for a handle, and 32 bits wide as on the handheld.
constexpr HandleLayout kGdiHandles{
    .base = 0, .indexShift = 0, .indexBits = 20, .generationBits = 12};

}  // namespace

HandleTable::HandleTable() : slots_(kGdiHandles) {}

void* HandleTable::Add(GdiObject object, bool stock) {
    const std::uintptr_t handle = slots_.Add(Entry{std::move(object), stock});
    if (handle && stock) ++stockCount_;
    return reinterpret_cast<void*>(handle);
}

bool HandleTable::IsStock(const void* handle) const {
    const Entry* entry = slots_.Find(reinterpret_cast<std::uintptr_t>(handle));
    return entry && entry->stock;
}

bool HandleTable::Remove(const void* handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const Entry* entry = slots_.Find(value);
    if (!entry || entry->stock) return false;
    slots_.Remove(value);
    return true;
}

}  // namespace gyrola::device
