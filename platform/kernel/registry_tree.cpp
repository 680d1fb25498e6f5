/*
 * Keeps a key's subkeys and values in the order they were added and finds them by name without
 * regard to case. The entries sit in subkeys_ and values_, and an index beside each list gives the
 * position of a name, so a change of positions in a list must be followed by the matching change
 * in its index.
 */
#include "kernel/registry_tree.h"

#include <utility>

#include "kernel/case_fold.h"

namespace gyrola::device {

std::size_t NameIndex::Hash(std::u16string_view name) {
    // FNV-1a over the folded units, then mixed so that the low bits, which pick the slot,
    // depend on every unit (names often differ only in their last digits).
    std::uint64_t hash = 14695981039346656037u;
    for (const char16_t c : name) {
        // Folding gives names that differ only in case the same hash, which the lookup needs to
        // agree with Equal.
        hash = (hash ^ FoldUnit(c)) * 1099511628211u;
    }
    // The low bits of a product depend only on the low bits of its factors, so the shifts bring
    // the high bits down.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash);
}

bool NameIndex::Equal(std::u16string_view a, std::u16string_view b) {
    return EqualsIgnoringCase(a, b);
}

// Needs a slot count that is a power of two, for the mask, and a free slot, or the search would
// not end. Slots hold the position plus one, so that 0 can mean free: position 0 is stored as 1.
void NameIndex::Place(std::u16string_view name, std::size_t position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash(name) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::uint32_t>(position + 1);
}

RegKey* RegKey::FindSubkey(std::u16string_view child) {
    // as_const picks the const overload; without it this method would call itself forever.
    return const_cast<RegKey*>(std::as_const(*this).FindSubkey(child));
}

const RegKey* RegKey::FindSubkey(std::u16string_view child) const {
    const auto at = subkeyIndex_.Find(child, SubkeyNames());
    return at ? &subkeys_[*at] : nullptr;
}

RegKey& RegKey::SubkeyOrCreate(std::u16string_view child, bool* created) {
    if (RegKey* key = FindSubkey(child)) {
        *created = false;
        return *key;
    }
    *created = true;
    RegKey& key = subkeys_.emplace_back();
    key.name = child;
    subkeyIndex_.AddLast(child, subkeys_.size(), SubkeyNames());
    return subkeys_.back();
}

RegValue* RegKey::FindValue(std::u16string_view valueName) {
    return const_cast<RegValue*>(std::as_const(*this).FindValue(valueName));
}

const RegValue* RegKey::FindValue(std::u16string_view valueName) const {
    const auto at = valueIndex_.Find(valueName, ValueNames());
    return at ? &values_[*at] : nullptr;
}

void RegKey::SetValue(RegValue value) {
    if (RegValue* existing = FindValue(value.name)) {
        // The stored name keeps its first spelling: setting "WIDTH" over "Width" changes only the
        // type and the data.
        existing->type = value.type;
        existing->data = std::move(value.data);
        return;
    }
    values_.push_back(std::move(value));
    valueIndex_.AddLast(values_.back().name, values_.size(), ValueNames());
}

bool RegKey::DeleteValue(std::u16string_view valueName) {
    const auto at = valueIndex_.Find(valueName, ValueNames());
    if (!at) return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(*at));
    // The values after it moved down one place.
    valueIndex_.Rebuild(values_.size(), ValueNames());
    return true;
}

}  // namespace gyrola::device
