// The registry API over the current user's registry (HKEY_CURRENT_USER only).
#include "win/registry.h"

#include <span>

#include "core/device.h"
#include "kernel/kernel_state.h"

namespace gyrola::device {
namespace {

Registry& TheRegistry() {
    return Current().kernel->registry;
}

std::u16string_view NameOrDefault(LPCWSTR name) {
    return name ? std::u16string_view(name) : std::u16string_view();
}

}  // namespace
}  // namespace gyrola::device

using gyrola::device::NameOrDefault;
using gyrola::device::TheRegistry;

// Classes, options, access masks and security attributes are accepted and not kept: the
// device has one user, and every key is stored.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    return TheRegistry().OpenKey(key, NameOrDefault(subKey), true, result, disposition);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    return TheRegistry().OpenKey(key, NameOrDefault(subKey), false, result, nullptr);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD size) {
    if (!data && size > 0) return ERROR_INVALID_PARAMETER;
    return TheRegistry().SetValue(key, NameOrDefault(valueName), type,
                                  std::span<const BYTE>(data, data ? size : 0));
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                         LPDWORD size) {
    return TheRegistry().QueryValue(key, NameOrDefault(valueName), type, data, size);
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    return TheRegistry().DeleteValue(key, NameOrDefault(valueName));
}

LSTATUS RegCloseKey(HKEY key) {
    return TheRegistry().CloseKey(key);
}
