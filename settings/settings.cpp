#include "settings/settings.h"

int RegistryValue(int, LPCWSTR, DWORD*, void*, DWORD*) {
    return 0;
}

void LoadSettings() {}

void SaveSettings() {}
