// The registry's keys and values in memory. Names keep the case they were created with and
// compare ignoring case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gyrola::device {

struct RegValue {
    std::u16string name;  // empty for the key's default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // exactly the bytes that were set
};

struct RegKey {
    std::u16string name;
    std::vector<RegKey> subkeys;   // in the order they were created
    std::vector<RegValue> values;  // in the order they were first set

    RegKey* FindSubkey(std::u16string_view child);
    const RegKey* FindSubkey(std::u16string_view child) const;
    /// The subkey, created when missing; `*created` says which.
    RegKey& SubkeyOrCreate(std::u16string_view child, bool* created);

    RegValue* FindValue(std::u16string_view valueName);
    const RegValue* FindValue(std::u16string_view valueName) const;
    /// Sets a value, replacing one of the same name in its place.
    void SetValue(RegValue value);
    /// False when there is no such value.
    bool DeleteValue(std::u16string_view valueName);
};

}  // namespace gyrola::device
