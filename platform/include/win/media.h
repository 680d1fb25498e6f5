// The desktop's media controls (media keys, the sound menu, other programs): their commands
// reach the program's main window as WM_APPCOMMAND and the device messages below, and the
// program tells the device what it plays with PublishMediaInfo.
#pragma once

#include "win/types.h"

// WM_APPCOMMAND: wParam is the window where the command arose, lParam carries the command
// (GET_APPCOMMAND_LPARAM). Win32 names and values.
constexpr UINT WM_APPCOMMAND = 0x0319;
constexpr short APPCOMMAND_MEDIA_NEXTTRACK = 11;
constexpr short APPCOMMAND_MEDIA_PREVIOUSTRACK = 12;
constexpr short APPCOMMAND_MEDIA_STOP = 13;
constexpr short APPCOMMAND_MEDIA_PLAY_PAUSE = 14;
constexpr short APPCOMMAND_MEDIA_PLAY = 46;
constexpr short APPCOMMAND_MEDIA_PAUSE = 47;
constexpr WORD FAPPCOMMAND_KEY = 0;       // from a key of the keyboard
constexpr WORD FAPPCOMMAND_OEM = 0x1000;  // from elsewhere: the desktop's media controls
constexpr WORD FAPPCOMMAND_MASK = 0xF000;

constexpr short GET_APPCOMMAND_LPARAM(LPARAM lParam) {
    return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)) & ~FAPPCOMMAND_MASK);
}

// Device messages (Win32 has none for these) for the commands that carry a value, or that
// have no application command, posted to the program's main window. They are numbered in the
// system's range below WM_USER, so that they meet none of a program's own messages.
constexpr UINT WM_MEDIA_SEEK = 0x0390;         // lParam: milliseconds to move by, signed
constexpr UINT WM_MEDIA_SETPOSITION = 0x0391;  // wParam: the track's id; lParam: milliseconds
constexpr UINT WM_MEDIA_SETVOLUME = 0x0392;    // wParam: the volume, 0 to 100
constexpr UINT WM_MEDIA_SETLOOP = 0x0393;      // wParam: MEDIA_LOOP_NONE, _TRACK or _PLAYLIST
constexpr UINT WM_MEDIA_SETSHUFFLE = 0x0394;   // wParam: TRUE or FALSE
constexpr UINT WM_MEDIA_RAISE = 0x0395;        // come to the front, shown
constexpr UINT WM_MEDIA_QUIT = 0x0396;         // end the program as its own quit command does

constexpr UINT MEDIA_STOPPED = 0;  // no track
constexpr UINT MEDIA_PLAYING = 1;
constexpr UINT MEDIA_PAUSED = 2;

constexpr UINT MEDIA_LOOP_NONE = 0;
constexpr UINT MEDIA_LOOP_TRACK = 1;
constexpr UINT MEDIA_LOOP_PLAYLIST = 2;

constexpr int MEDIA_TEXT_CAPACITY = 256;  // each text, terminator included
constexpr int MEDIA_PATH_CAPACITY = 260;
constexpr int MEDIA_ARTISTS_CAPACITY = 1024;  // the list of every artist, its terminators included

// What the program plays, as the desktop's media controls show it.
struct MEDIAINFO {
    UINT status;         // MEDIA_STOPPED, MEDIA_PLAYING or MEDIA_PAUSED
    UINT_PTR trackId;    // differs for every track played; 0 with none
    LONG lengthMs;       // the track's length
    LONG positionMs;     // the play position at positionTime
    DWORD positionTime;  // GetTickCount when it was there; while playing it runs on from there
    DWORD seekCount;     // raised at every jump of the position other than playing on
    UINT volume;         // 0 to 100
    UINT loop;           // MEDIA_LOOP_NONE, MEDIA_LOOP_TRACK or MEDIA_LOOP_PLAYLIST
    BOOL shuffle;
    BOOL canControl;  // there are tracks to play: play, pause, next, previous and seek act
    WCHAR title[MEDIA_TEXT_CAPACITY];
    WCHAR artist[MEDIA_TEXT_CAPACITY];
    WCHAR album[MEDIA_TEXT_CAPACITY];
    WCHAR genre[MEDIA_TEXT_CAPACITY];
    WCHAR path[MEDIA_PATH_CAPACITY];  // the track's file, a device path; empty with none
    // Every artist of the track, each ended by a NUL and the list by a second one. Empty (a
    // NUL first): `artist` alone, as for a program that leaves it zeroed.
    WCHAR artists[MEDIA_ARTISTS_CAPACITY];
};

// Hands the device a copy of what the program plays. FALSE when the device offers no media
// controls (none on this host, no session bus, or turned off): nothing needs publishing then.
BOOL PublishMediaInfo(const MEDIAINFO* info);
