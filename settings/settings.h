// The settings store: six values under one registry key of the current user.
#pragma once

#include "win/windows.h"

constexpr int REGISTRY_WRITE = 0;  // RegistryValue operations
constexpr int REGISTRY_READ = 1;

// Writes (REGISTRY_WRITE: `type` and `size` are inputs) or reads (REGISTRY_READ: `size` is
// the capacity and receives the stored size, `type` the stored type) one value of the
// player's key. Returns 1 on success, else 0.
int RegistryValue(int operation, LPCWSTR name, DWORD* type, void* data, DWORD* size);

// Reads volume, shuffle, repeatMode, backLight, skin and lastFolder, with their defaults.
void LoadSettings();

// Writes the six settings; failures are ignored.
void SaveSettings();
