#include "settings/settings.h"

#include "shell/app_state.h"

namespace {

constexpr LPCWSTR SETTINGS_KEY = u"Software\\Quillmere\\Gyrola";

constexpr int DEFAULT_VOLUME = 50;
constexpr int MAX_VOLUME = 100;

// A stored number, or `fallback` when it is missing or not exactly four bytes.
int ReadNumber(LPCWSTR name, int fallback) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (!RegistryValue(REGISTRY_READ, name, &type, &value, &size) || size != sizeof value) {
        return fallback;
    }
    return static_cast<int>(value);
}

void WriteNumber(LPCWSTR name, int number) {
    DWORD type = REG_DWORD;
    DWORD value = static_cast<DWORD>(number);
    DWORD size = sizeof value;
    RegistryValue(REGISTRY_WRITE, name, &type, &value, &size);
}

// Stored numbers may come from an older or hand-edited file: each is brought into its range.
int ClampVolume(int volume) {
    if (volume < 0) return 0;
    return volume > MAX_VOLUME ? MAX_VOLUME : volume;
}

RepeatMode ToRepeatMode(int stored) {
    return stored == REPEAT_ONE || stored == REPEAT_ALL ? static_cast<RepeatMode>(stored)
                                                        : REPEAT_OFF;
}

SkinId ToSkin(int stored) {
    return stored == SKIN_CLASSIC ? SKIN_CLASSIC : SKIN_PLASTIC;
}

// The last folder is taken only when it is a whole folder path: terminated within the field,
// starting and ending with a backslash. Anything else leaves it empty.
void ReadLastFolder() {
    g_app.lastFolder[0] = u'\0';
    WCHAR folder[PATH_CAPACITY] = {};  // zero-filled, so a value without terminator is caught
    DWORD type = 0;
    DWORD size = sizeof folder;
    if (!RegistryValue(REGISTRY_READ, u"LastPld", &type, folder, &size)) return;
    size_t length = 0;
    if (FAILED(StringCchLengthW(folder, PATH_CAPACITY, &length))) return;
    if (length == 0 || folder[0] != u'\\' || folder[length - 1] != u'\\') return;
    StringCchCopyW(g_app.lastFolder, PATH_CAPACITY, folder);
}

}  // namespace

int RegistryValue(int operation, LPCWSTR name, DWORD* type, void* data, DWORD* size) {
    if (operation != REGISTRY_WRITE && operation != REGISTRY_READ) return 0;
    // Opened with create, so a first read already makes the key.
    HKEY key = nullptr;
    WCHAR noClass[] = u"";
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, noClass, 0, 0, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    LSTATUS result;
    if (operation == REGISTRY_WRITE) {
        result = RegSetValueExW(key, name, 0, *type, static_cast<const BYTE*>(data), *size);
    } else {
        result = RegQueryValueExW(key, name, nullptr, type, static_cast<BYTE*>(data), size);
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

void LoadSettings() {
    g_app.volume = ClampVolume(ReadNumber(u"Volume", DEFAULT_VOLUME));
    g_app.shuffle = ReadNumber(u"Shuffle", FALSE) != 0 ? TRUE : FALSE;
    g_app.repeatMode = ToRepeatMode(ReadNumber(u"Repeat", REPEAT_OFF));
    g_app.backLight = ReadNumber(u"BackLight", 0);
    g_app.skin = ToSkin(ReadNumber(u"Shell", SKIN_PLASTIC));
    ReadLastFolder();
}

void SaveSettings() {
    WriteNumber(u"Volume", g_app.volume);
    WriteNumber(u"Shuffle", g_app.shuffle);
    WriteNumber(u"Repeat", g_app.repeatMode);
    WriteNumber(u"BackLight", g_app.backLight);
    WriteNumber(u"Shell", g_app.skin);
    DWORD type = REG_SZ;
    DWORD size = static_cast<DWORD>((lstrlenW(g_app.lastFolder) + 1) * sizeof(WCHAR));
    RegistryValue(REGISTRY_WRITE, u"LastPld", &type, g_app.lastFolder, &size);
}
