// The player's one state record. Every subsystem reads and writes its fields by these names;
// nothing else keeps long-lived state. The record belongs to the GUI thread.
#pragma once

#include "win/windows.h"

enum ViewState : int {
    VIEW_ABOUT = -1,       // the about panel fills the LCD area
    VIEW_LIST = 0,         // the list box and scroll indicator fill the LCD area
    VIEW_NOW_PLAYING = 1,  // track and play panels; the wheel switches to the volume view
    VIEW_VOLUME = 2,       // now-playing screen; the wheel and up/down change the volume
    VIEW_SEEK = 3,         // now-playing screen; the wheel and up/down move the position
};

enum ListMode : int {
    LIST_MAIN_MENU = 0,
    LIST_BROWSER = 1,
    LIST_SETTINGS = 2,
    LIST_NOW_PLAYING = 3,  // the now-playing screen was entered from "Playing"
    LIST_SKINS = 4,
};

enum RepeatMode : int {
    REPEAT_OFF = 0,
    REPEAT_ONE = 1,
    REPEAT_ALL = 2,
};

enum SkinId : int {
    SKIN_CLASSIC = 0,
    SKIN_PLASTIC = 1,
};

constexpr int TEXT_CAPACITY = 256;  // titleText and each tag text, terminator included
constexpr int PATH_CAPACITY = 260;  // browsePath, lastFolder, queueFolder
constexpr int ARTISTS_CAPACITY = MEDIA_ARTISTS_CAPACITY;  // artists, its terminators included

struct TrackTags {
    WCHAR title[TEXT_CAPACITY];
    WCHAR artist[TEXT_CAPACITY];
    WCHAR album[TEXT_CAPACITY];
    WCHAR genre[TEXT_CAPACITY];
};

// The datum of a browser entry: enumeration index in bits 16-31, 1 for a folder in bits 0-15.
using ListItemData = DWORD;
constexpr ListItemData MakeListItemData(int enumIndex, bool isFolder) {
    return (static_cast<DWORD>(enumIndex & 0xFFFF) << 16) | (isFolder ? 1u : 0u);
}
constexpr int ListItemIndex(ListItemData data) {
    return static_cast<int>(HIWORD(data));
}
constexpr bool ListItemIsFolder(ListItemData data) {
    return LOWORD(data) != 0;
}

struct AppState {
    // Window and drawing resources.
    HINSTANCE hInst;
    HWND hwndMain;
    HDC hdcMain;  // held from start-up to quit; measures text, makes bitmaps
    HFONT hfontUi;
    HFONT hfontOld;  // the font hfontUi replaced in hdcMain
    int screenWidth;
    int screenHeight;
    HDC hdcBack;  // the back buffer in which the face is composed
    HBITMAP hbmBack;
    HDC hdcThumbSave;  // 42x42 copy of the face under the thumb
    HBITMAP hbmThumbSave;
    HBITMAP bmpBkgrd, bmpBorder, bmpBack, bmpBackDn, bmpForward, bmpForwardDn, bmpMenu, bmpMenuDn,
        bmpPlayPause, bmpPlayPauseDn, bmpThumb;
    HBITMAP bmpBattery, bmpVolDown, bmpPause, bmpPlay, bmpShuffle, bmpRptOne, bmpRptAll, bmpSkip;
    COLORREF skinColor;
    HBRUSH skinBrush;
    RECT rcBack, rcForward, rcMenu, rcPlayPause, rcCenter, rcWheel;
    int thumbX, thumbY;
    int thumbW, thumbH;
    int thumbAngle;

    // View and navigation.
    ViewState viewState;
    ListMode listMode;
    WCHAR titleText[TEXT_CAPACITY];
    WCHAR browsePath[PATH_CAPACITY];
    WCHAR lastFolder[PATH_CAPACITY];

    // Play queue.
    WCHAR queueFolder[PATH_CAPACITY];
    int* queueOrder;  // LocalAlloc'd block of queueCount enumeration indices
    int queueCount;
    int queuePos;

    // Current track and stream.
    TrackTags tags;
    WCHAR artists[ARTISTS_CAPACITY];  // every artist the tags name (artist_list.h)
    FSOUND_STREAM* stream;
    int channel;
    BOOL streamOpen;
    BOOL paused;
    BOOL stopped;  // Stop: the track waits paused at its start, the queue kept
    int resumeMs;
    int trackLengthSec;
    int positionSec;

    // Settings (persisted).
    int volume;
    BOOL shuffle;
    RepeatMode repeatMode;
    SkinId skin;
    int backLight;

    // Input and timing.
    UINT_PTR tickTimer;
    POINT anchorPoint;
    POINT movePoint;
    int grabOffset;
    bool wheelDragged;
    bool seekPending;
    int idleTicks;
    int holdTicks;
    int statusTicks;
    bool displayOff;

    // Where the player left off (playback/resume).
    BOOL resumeWritten;     // a resume record is on the disk
    DWORD resumeWrittenAt;  // GetTickCount of its last write

    // The desktop's media controls (remote/).
    MEDIAINFO mediaInfo;    // the copy last handed to the device
    BOOL mediaInfoRefused;  // the device offers no media controls: nothing more is handed over
    BOOL mediaSeeked;       // a media command moved the play position since the last copy
};

// The one instance, for the life of the process.
extern AppState g_app;

// Puts the record back to its start-up values: zero, with the Classic panel colour and the
// title "Gyrola". Runs at process start; tests call it between runs.
void ResetAppState();
