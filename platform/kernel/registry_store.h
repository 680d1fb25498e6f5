// The registry of the current user: the tree, its open key handles and its file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kernel/handle_table.h"
#include "kernel/registry_tree.h"
#include "win/registry.h"

namespace gyrola::device {

class Registry {
  public:
    /// Keeps the registry in `configDir`/registry.reg; nothing is read before the first call.
    explicit Registry(std::filesystem::path configDir);

    LSTATUS OpenKey(HKEY parent, std::u16string_view subKey, bool create, HKEY* result,
                    DWORD* disposition);
    LSTATUS SetValue(HKEY key, std::u16string_view name, DWORD type,
                     std::span<const std::uint8_t> data);
    LSTATUS QueryValue(HKEY key, std::u16string_view name, DWORD* type, BYTE* data, DWORD* size);
    LSTATUS DeleteValue(HKEY key, std::u16string_view name);
    LSTATUS CloseKey(HKEY key);

    const std::filesystem::path& folder() const { return dir_; }

    /// Test hook: the next saves fail after writing this many bytes of the temporary file.
    std::optional<std::size_t> failSaveAfterBytes;

  private:
    using KeyPath = std::vector<std::u16string>;

    void LoadOnce();
    /// The path of an open key (HKEY_CURRENT_USER is the empty path), or nothing.
    std::optional<KeyPath> PathOf(HKEY key) const;
    /// The key an open handle names, with its path; null for a bad handle or a key gone.
    const RegKey* OpenedKey(HKEY key, KeyPath& path);
    /// Writes `tree` to the file; ERROR_WRITE_FAULT when it cannot be saved, or
    /// ERROR_ACCESS_DENIED when the file is one that could not be read.
    LSTATUS Save(const RegKey& tree);
    /// Saves `next` and makes it the registry; on failure (as Save) the registry is unchanged.
    LSTATUS Commit(RegKey next);

    std::filesystem::path dir_;
    std::mutex mutex_;
    bool loaded_ = false;
    bool kept_ = false;             // the file could not be read: it is never written
    bool saidCannotSave_ = false;   // a failed save was said this run
    bool saidCannotFlush_ = false;  // a folder that could not be flushed was said this run
    RegKey root_;
    TaggedHandleTable<KeyPath> keys_;
};

}  // namespace gyrola::device
