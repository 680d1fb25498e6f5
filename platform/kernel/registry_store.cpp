/*
 * Carries out the registry calls on an in-memory tree that is read from disk at the first use and
 * written back on each change. An open handle stands for a path of names, not for a node, so it
 * still works after a commit replaces the whole tree; each call looks the node up again. A change
 * is reported as successful only once the file is saved, and a failed save leaves the tree as it
 * was. One mutex covers loading, lookup and saving.
 */
#include "kernel/registry_store.h"

#include <algorithm>
#include <cstdio>

#include "kernel/reg_text.h"
#include "kernel/registry_file.h"
#include "kernel/utf.h"

namespace gyrola::device {

namespace {

constexpr std::uint8_t kKeyTag = 0x52;
constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

// Names must have a UTF-8 form and no control characters, so that the file can hold them.
bool ValidName(std::u16string_view name, std::size_t maxLength) {
    // Lengths count UTF-16 units. An empty name passes, which lets a value be the key's default;
    // SplitSubKey refuses empty key names itself.
    if (name.size() > maxLength) return false;
    if (std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20; })) return false;
    return utf::StrictUtf16ToUtf8(name).has_value();
}

// The names of a subkey path ("Software\Quillmere\Gyrola"); one trailing `\` is allowed.
std::optional<std::vector<std::u16string>> SplitSubKey(std::u16string_view subKey) {
    std::vector<std::u16string> parts;
    // For `Software\Gyrola\` the last separator goes, then the loop takes `Software` and `Gyrola`.
    // A lone `\` becomes empty and so names the parent key itself, while `\A` and `A\\B` are
    // refused for their empty part.
    if (subKey.ends_with(u'\\')) subKey.remove_suffix(1);
    if (subKey.empty()) return parts;
    for (;;) {
        const std::size_t end = subKey.find(u'\\');
        const std::u16string_view part = subKey.substr(0, end);
        if (part.empty() || !ValidName(part, kMaxKeyName)) return std::nullopt;
        parts.emplace_back(part);
        if (end == subKey.npos) return parts;
        subKey.remove_prefix(end + 1);
    }
}

RegKey* KeyAt(RegKey& root, const std::vector<std::u16string>& path) {
    RegKey* key = &root;
    for (const std::u16string& name : path) {
        key = key->FindSubkey(name);
        if (!key) return nullptr;
    }
    // An empty path ends here with the root, which is how HKEY_CURRENT_USER resolves.
    return key;
}

}  // namespace

Registry::Registry(std::filesystem::path configDir) : dir_(std::move(configDir)), keys_(kKeyTag) {}

// Must be called with the mutex held. The file is read once, so later edits to it on disk are not
// seen, and the next save writes over them.
void Registry::LoadOnce() {
    if (loaded_) return;
    RegistryFile file = LoadRegistryFile(dir_);
    root_ = std::move(file.root);
    kept_ = file.kept;
    loaded_ = true;
}

std::optional<Registry::KeyPath> Registry::PathOf(HKEY key) const {
    if (key == HKEY_CURRENT_USER) return KeyPath{};
    const auto path = keys_.Find(reinterpret_cast<std::uintptr_t>(key));
    if (!path) return std::nullopt;
    // Returns a copy, so OpenKey can append the subkey's names without altering the parent
    // handle's path.
    return *path;
}

LSTATUS Registry::Save(const RegKey& tree) {
    // A file that could not be read is never replaced: what it holds may still be wanted.
    if (kept_) return ERROR_ACCESS_DENIED;
    std::string problem;
    const bool saved = SaveRegistryFile(dir_, WriteRegText(tree), &problem, failSaveAfterBytes);
    // Each kind of trouble is said once a run, not at every change.
    bool& said = saved ? saidCannotFlush_ : saidCannotSave_;
    if (!problem.empty() && !said) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        said = true;
    }
    return saved ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LSTATUS Registry::Commit(RegKey next) {
    const LSTATUS status = Save(next);
    // The tree is replaced only after the save; pointers into the old one are invalid from here
    // on.
    if (status == ERROR_SUCCESS) root_ = std::move(next);
    return status;
}

LSTATUS Registry::OpenKey(HKEY parent, std::u16string_view subKey, bool create, HKEY* result,
                          DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const auto parts = SplitSubKey(subKey);
    if (!parts) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    LoadOnce();
    auto path = PathOf(parent);
    if (!path) return ERROR_INVALID_HANDLE;
    path->insert(path->end(), parts->begin(), parts->end());
    const bool exists = KeyAt(root_, *path) != nullptr;
    if (!exists) {
        if (!create) return ERROR_FILE_NOT_FOUND;
        // Several levels may be missing, so they are created in a copy: if the save fails, none of
        // them remains in the registry.
        RegKey next = root_;
        RegKey* key = &next;
        for (const std::u16string& name : *path) {
            bool created = false;
            key = &key->SubkeyOrCreate(name, &created);
        }
        if (const LSTATUS status = Commit(std::move(next)); status != ERROR_SUCCESS) return status;
    }
    // Each open gets its own handle, even for a key that is already open, and each is closed
    // separately.
    const std::uintptr_t handle = keys_.Add(std::make_shared<KeyPath>(std::move(*path)));
    if (handle == 0) return ERROR_NOT_ENOUGH_MEMORY;
    *result = reinterpret_cast<HKEY>(handle);
    if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
}

const RegKey* Registry::OpenedKey(HKEY key, KeyPath& path) {
    auto found = PathOf(key);
    if (!found) return nullptr;
    path = std::move(*found);
    return KeyAt(root_, path);
}

LSTATUS Registry::SetValue(HKEY key, std::u16string_view name, DWORD type,
                           std::span<const std::uint8_t> data) {
    if (!ValidName(name, kMaxValueName)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    LoadOnce();
    KeyPath path;
    if (!OpenedKey(key, path)) return ERROR_INVALID_HANDLE;
    // Looked up again to get a pointer that can be written through; it cannot be null, because
    // OpenedKey just found the same path under the same lock.
    RegKey* target = KeyAt(root_, path);
    const RegValue* old = target->FindValue(name);
    // Setting an identical value skips the disk write, and so succeeds even where saving is
    // refused.
    if (old && old->type == type && std::ranges::equal(old->data, data)) return ERROR_SUCCESS;
    // Changed in place, and put back when it cannot be saved: no copy of a large tree.
    std::optional<RegValue> previous;
    // Copied before the change, since `old` points into the list that SetValue is about to modify.
    if (old) previous = *old;
    target->SetValue({std::u16string(name), type, {data.begin(), data.end()}});
    const LSTATUS status = Save(root_);
    if (status != ERROR_SUCCESS) {
        if (previous) {
            target->SetValue(std::move(*previous));
        } else {
            // The value was new, so removing it restores the earlier state.
            target->DeleteValue(name);
        }
    }
    return status;
}

LSTATUS Registry::QueryValue(HKEY key, std::u16string_view name, DWORD* type, BYTE* data,
                             DWORD* size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    LoadOnce();
    KeyPath path;
    const RegKey* current = OpenedKey(key, path);
    if (!current) return ERROR_INVALID_HANDLE;
    const RegValue* value = current->FindValue(name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    const auto stored = static_cast<DWORD>(value->data.size());
    // With 6 bytes stored and a buffer of 4, the caller gets ERROR_MORE_DATA and a size of 6, and
    // can retry. A null `data` skips this check and just reports the size. The type has been
    // filled in either way.
    if (data && *size < stored) {
        *size = stored;  // nothing is written: a part of a value is never handed out
        return ERROR_MORE_DATA;
    }
    if (data) std::copy(value->data.begin(), value->data.end(), data);
    if (size) *size = stored;
    return ERROR_SUCCESS;
}

LSTATUS Registry::DeleteValue(HKEY key, std::u16string_view name) {
    std::lock_guard lock(mutex_);
    LoadOnce();
    const auto path = PathOf(key);
    if (!path) return ERROR_INVALID_HANDLE;
    // Works on a copy, unlike SetValue, so a failed save needs no undo; a missing value returns
    // before anything is written.
    RegKey next = root_;
    RegKey* current = KeyAt(next, *path);
    if (!current) return ERROR_INVALID_HANDLE;
    if (!current->DeleteValue(name)) return ERROR_FILE_NOT_FOUND;
    return Commit(std::move(next));
}

LSTATUS Registry::CloseKey(HKEY key) {
    // The predefined root is not in the handle table, so closing it does nothing and it stays
    // usable.
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    return keys_.Remove(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                               : ERROR_INVALID_HANDLE;
}

}  // namespace gyrola::device
