// The table that hands out GDI handles. A handle carries its slot and the slot's generation,
// so a handle kept after DeleteObject or DeleteDC resolves to nothing instead of to whatever
// reuses the slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "core/slot_table.h"
#include "gdi/objects.h"

namespace gyrola::device {

class HandleTable {
  public:
    HandleTable();

    /// Stores `object` and returns its new handle; stock objects are never freed.
    void* Add(GdiObject object, bool stock = false);
    /// The live object of type T behind `handle`, or null (null, stale or another kind).
    template <typename T>
    T* Get(const void* handle) {
        Entry* entry = slots_.Find(reinterpret_cast<std::uintptr_t>(handle));
        return entry ? std::get_if<T>(&entry->object) : nullptr;
    }
    /// Whether `handle` names a live stock object.
    bool IsStock(const void* handle) const;
    /// Frees the slot; false when the handle is not live or names a stock object.
    bool Remove(const void* handle);
    /// Live objects that are not stock objects.
    std::size_t LiveCount() const { return slots_.LiveCount() - stockCount_; }

    /// Calls `visit(object)` for every live object.
    template <typename Visit>
    void ForEach(Visit visit) {
        slots_.ForEach([&](Entry& entry) { visit(entry.object); });
    }

  private:
    struct Entry {
        GdiObject object;
        bool stock = false;
    };

    SlotTable<Entry> slots_;
    std::size_t stockCount_ = 0;
};

}  // namespace gyrola::device
