#include "kernel/registry_tree.h"

#include <algorithm>
#include <utility>

#include "kernel/case_fold.h"

namespace gyrola::device {

RegKey* RegKey::FindSubkey(std::u16string_view child) {
    return const_cast<RegKey*>(std::as_const(*this).FindSubkey(child));
}

const RegKey* RegKey::FindSubkey(std::u16string_view child) const {
    for (const RegKey& key : subkeys) {
        if (EqualsIgnoringCase(key.name, child)) return &key;
    }
    return nullptr;
}

RegKey& RegKey::SubkeyOrCreate(std::u16string_view child, bool* created) {
    if (RegKey* key = FindSubkey(child)) {
        *created = false;
        return *key;
    }
    *created = true;
    RegKey& key = subkeys.emplace_back();
    key.name = child;
    return key;
}

RegValue* RegKey::FindValue(std::u16string_view valueName) {
    return const_cast<RegValue*>(std::as_const(*this).FindValue(valueName));
}

const RegValue* RegKey::FindValue(std::u16string_view valueName) const {
    for (const RegValue& value : values) {
        if (EqualsIgnoringCase(value.name, valueName)) return &value;
    }
    return nullptr;
}

void RegKey::SetValue(RegValue value) {
    if (RegValue* existing = FindValue(value.name)) {
        existing->type = value.type;
        existing->data = std::move(value.data);
        return;
    }
    values.push_back(std::move(value));
}

bool RegKey::DeleteValue(std::u16string_view valueName) {
    const auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) {
        return EqualsIgnoringCase(v.name, valueName);
    });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

}  // namespace gyrola::device
