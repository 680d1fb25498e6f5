#include "skin/skin.h"

#include "shell/app_state.h"
#include "skin/layout.h"

namespace {

constexpr COLORREF CLASSIC_COLOR = 0xDEE7C6;  // pale grey-green
constexpr COLORREF PLASTIC_COLOR = 0x91FDFE;  // pale yellow

// A face bitmap of the skin and its Classic resource name, in the order they are replaced.
struct FaceBitmap {
    HBITMAP AppState::*field;
    LPCWSTR name;
};

constexpr FaceBitmap FACE_BITMAPS[] = {
    {&AppState::bmpBack, BACK_BUTTON.picture},
    {&AppState::bmpForward, FORWARD_BUTTON.picture},
    {&AppState::bmpPlayPause, PLAY_PAUSE_BUTTON.picture},
    {&AppState::bmpMenu, MENU_BUTTON.picture},
    {&AppState::bmpThumb, THUMB_PICTURE},
    {&AppState::bmpBackDn, BACK_BUTTON.pressed},
    {&AppState::bmpForwardDn, FORWARD_BUTTON.pressed},
    {&AppState::bmpPlayPauseDn, PLAY_PAUSE_BUTTON.pressed},
    {&AppState::bmpMenuDn, MENU_BUTTON.pressed},
    {&AppState::bmpBkgrd, BACKGROUND_PIECE.name},
    {&AppState::bmpBorder, BORDER_PIECE.name},
};

// Loads a face bitmap in the skin: the Plastic resource is the Classic name with a "P".
HBITMAP LoadFaceBitmap(HINSTANCE hInst, LPCWSTR name, bool plastic) {
    WCHAR resource[32];
    StringCchCopyW(resource, 32, name);
    if (plastic) StringCchCatW(resource, 32, u"P");
    return LoadBitmapW(hInst, resource);
}

// The small icons, the same for both skins, in the order they are loaded.
struct IconBitmap {
    HBITMAP AppState::*field;
    LPCWSTR name;
};

constexpr IconBitmap ICON_BITMAPS[] = {
    {&AppState::bmpBattery, u"IDB_BATTERY"}, {&AppState::bmpVolDown, u"IDB_VOLDOWN"},
    {&AppState::bmpPause, u"IDB_PAUSE"},     {&AppState::bmpPlay, u"IDB_PLAY"},
    {&AppState::bmpShuffle, u"IDB_SHUFFLE"}, {&AppState::bmpRptOne, u"IDB_RPTONE"},
    {&AppState::bmpRptAll, u"IDB_RPTALL"},   {&AppState::bmpSkip, u"IDB_SKIP"},
};

}  // namespace

int InitGraphics(HINSTANCE hInst) {
    // The back buffer has the screen's size; the face covers its top-left corner.
    HDC screen = GetDC(nullptr);
    g_app.hdcBack = CreateCompatibleDC(screen);
    int width = GetDeviceCaps(screen, HORZRES);
    int height = GetDeviceCaps(screen, VERTRES);
    g_app.hbmBack = CreateCompatibleBitmap(screen, width, height);
    SelectObject(g_app.hdcBack, g_app.hbmBack);
    ReleaseDC(nullptr, screen);

    LoadSkin(hInst);

    // The thumb starts at angle 0.
    g_app.thumbW = THUMB_SIZE;
    g_app.thumbH = THUMB_SIZE;
    g_app.thumbX = THUMB_START.x;
    g_app.thumbY = THUMB_START.y;

    g_app.hbmThumbSave = CreateCompatibleBitmap(g_app.hdcMain, THUMB_SIZE, THUMB_SIZE);
    g_app.hdcThumbSave = CreateCompatibleDC(g_app.hdcMain);
    SelectObject(g_app.hdcThumbSave, g_app.hbmThumbSave);

    for (const IconBitmap& icon : ICON_BITMAPS) g_app.*icon.field = LoadBitmapW(hInst, icon.name);
    return 0;
}

void LoadSkin(HINSTANCE hInst) {
    for (const FaceBitmap& bitmap : FACE_BITMAPS) {
        if (g_app.*bitmap.field) DeleteObject(g_app.*bitmap.field);
    }
    // Any value but Plastic selects the Classic skin.
    bool plastic = g_app.skin == SKIN_PLASTIC;
    for (const FaceBitmap& bitmap : FACE_BITMAPS) {
        g_app.*bitmap.field = LoadFaceBitmap(hInst, bitmap.name, plastic);
    }

    // The layout is the same for both skins.
    g_app.rcBack = BACK_BUTTON.area;
    g_app.rcForward = FORWARD_BUTTON.area;
    g_app.rcMenu = MENU_BUTTON.area;
    g_app.rcPlayPause = PLAY_PAUSE_BUTTON.area;
    g_app.rcCenter = CENTER_AREA;
    g_app.rcWheel = WHEEL_AREA;
    g_app.skinColor = plastic ? PLASTIC_COLOR : CLASSIC_COLOR;

    if (g_app.skinBrush) DeleteObject(g_app.skinBrush);
    g_app.skinBrush = CreateSolidBrush(g_app.skinColor);
}
