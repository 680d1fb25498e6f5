// Identifiers shared by the player's subsystems: control ids, private messages, commands.
#pragma once

#include "win/user.h"

constexpr int IDC_LIST = 6;  // the system list box
constexpr int IDC_STATUS = 7;
constexpr int IDC_SCROLL = 8;
constexpr int IDC_TRACK = 9;
constexpr int IDC_PLAY = 10;
constexpr int IDC_ABOUT = 11;

constexpr UINT WM_DEFERRED_INIT = WM_APP + 1;  // 0x8001, posted once at start-up
constexpr UINT WM_STREAM_END = WM_APP + 2;     // a stream played to its end; lParam: the stream
constexpr UINT WM_REQUEST_CLOSE = 0x03FF;      // 1023, from another program: close, no save
// IDM_QUIT (40004, the device's): WM_COMMAND to save the settings and quit.
constexpr UINT_PTR IDT_TICK = 1;  // the one-second tick timer
constexpr WORD IDI_APP = 101;     // the program's icon resource
