// The registry's keys and values in memory. Names keep the case they were created with and
// compare ignoring case; each key finds a subkey or value by name through a hash index, so that
// reading, looking up and writing stay linear in the number of values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gyrola::device {

struct RegValue {
    std::u16string name;  // empty for the key's default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // exactly the bytes that were set
};

// Positions in a list of named entries by name, ignoring case: open addressing over the
// entries' positions, so that it holds no copy of the names and copies as one block.
class NameIndex {
  public:
    /// The position of the entry named `name` among `names(position)`, if any.
    template <typename NameAt>
    std::optional<std::size_t> Find(std::u16string_view name, NameAt names) const {
        if (slots_.empty()) return std::nullopt;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0) return std::nullopt;
            const std::size_t position = slots_[i] - 1;
            if (Equal(names(position), name)) return position;
        }
    }
    /// Adds the last of `count` entries, named `name`.
    template <typename NameAt>
    void AddLast(std::u16string_view name, std::size_t count, NameAt names) {
        if (count * 2 > slots_.size()) {
            Rebuild(count, names);  // which places it too
        } else {
            Place(name, count - 1);
        }
    }
    /// Indexes the `count` entries anew (after one was taken out).
    template <typename NameAt>
    void Rebuild(std::size_t count, NameAt names) {
        std::size_t size = 16;
        while (size < count * 2) size *= 2;
        slots_.assign(size, 0);
        for (std::size_t position = 0; position < count; ++position)
            Place(names(position), position);
    }

  private:
    static std::size_t Hash(std::u16string_view name);
    static bool Equal(std::u16string_view a, std::u16string_view b);
    void Place(std::u16string_view name, std::size_t position);

    std::vector<std::uint32_t> slots_;  // position + 1 of an entry, 0 for a free slot
};

class RegKey {
  public:
    std::u16string name;

    /// In the order they were created.
    const std::vector<RegKey>& subkeys() const { return subkeys_; }
    /// In the order they were first set.
    const std::vector<RegValue>& values() const { return values_; }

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

  private:
    auto SubkeyNames() const {
        return [this](std::size_t i) -> std::u16string_view { return subkeys_[i].name; };
    }
    auto ValueNames() const {
        return [this](std::size_t i) -> std::u16string_view { return values_[i].name; };
    }

    std::vector<RegKey> subkeys_;
    std::vector<RegValue> values_;
    NameIndex subkeyIndex_;
    NameIndex valueIndex_;
};

}  // namespace gyrola::device
