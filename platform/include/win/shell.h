// The handheld shell's full-screen call: hides the taskbar, the input-panel button and the
// Start icon. On the desktop there is no taskbar to hide; the device records the request.
#pragma once

#include "win/types.h"

constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

BOOL SHFullScreen(HWND hwnd, DWORD state);

// The shell's special folders: CSIDL_APPDATA is the program's own folder, "\\Application Data"
// (on this device the config folder, beside registry.reg). `path` takes MAX_PATH characters;
// with `create` the folder is made when missing. FALSE when it cannot be had.
constexpr int CSIDL_APPDATA = 0x001A;
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
