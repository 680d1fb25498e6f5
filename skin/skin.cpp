#include "skin/skin.h"

#include "shell/app_state.h"

namespace {

constexpr COLORREF CLASSIC_COLOR = 0xDEE7C6;  // pale grey-green
constexpr COLORREF PLASTIC_COLOR = 0x91FDFE;  // pale yellow
constexpr int THUMB_SIZE = 42;

// A face bitmap of the skin and its resource names, in the order they are replaced.
struct FaceBitmap {
    HBITMAP AppState::*field;
    LPCWSTR classic;
    LPCWSTR plastic;
};

constexpr FaceBitmap FACE_BITMAPS[] = {
    {&AppState::bmpBack, u"IDB_BACK", u"IDB_BACKP"},
    {&AppState::bmpForward, u"IDB_FORWARD", u"IDB_FORWARDP"},
    {&AppState::bmpPlayPause, u"IDB_PLAYPAUSE", u"IDB_PLAYPAUSEP"},
    {&AppState::bmpMenu, u"IDB_MENU", u"IDB_MENUP"},
    {&AppState::bmpThumb, u"IDB_THUMB", u"IDB_THUMBP"},
    {&AppState::bmpBackDn, u"IDB_BACKDN", u"IDB_BACKDNP"},
    {&AppState::bmpForwardDn, u"IDB_FORWARDDN", u"IDB_FORWARDDNP"},
    {&AppState::bmpPlayPauseDn, u"IDB_PLAYPAUSEDN", u"IDB_PLAYPAUSEDNP"},
    {&AppState::bmpMenuDn, u"IDB_MENUDN", u"IDB_MENUDNP"},
    {&AppState::bmpBkgrd, u"IDB_BKGRD", u"IDB_BKGRDP"},
    {&AppState::bmpBorder, u"IDB_BORDER", u"IDB_BORDERP"},
};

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
    // The back buffer has the screen's size; the face covers 240x320 from its top-left corner.
    HDC screen = GetDC(nullptr);
    g_app.hdcBack = CreateCompatibleDC(screen);
    int width = GetDeviceCaps(screen, HORZRES);
    int height = GetDeviceCaps(screen, VERTRES);
    g_app.hbmBack = CreateCompatibleBitmap(screen, width, height);
    SelectObject(g_app.hdcBack, g_app.hbmBack);
    ReleaseDC(nullptr, screen);

    LoadSkin(hInst);

    // The thumb starts at angle 0: its centre 58 pixels right of the wheel centre.
    g_app.thumbW = THUMB_SIZE;
    g_app.thumbH = THUMB_SIZE;
    const RECT& wheel = g_app.rcWheel;
    int cx = wheel.left + ((wheel.right - wheel.left) >> 1);
    int cy = wheel.top + ((wheel.bottom - wheel.top) >> 1);
    g_app.thumbX = cx + 37;
    g_app.thumbY = cy - 21;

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
        g_app.*bitmap.field = LoadBitmapW(hInst, plastic ? bitmap.plastic : bitmap.classic);
    }

    // The layout is the same for both skins.
    SetRect(&g_app.rcBack, 25, 125, 61, 161);
    SetRect(&g_app.rcForward, 179, 125, 215, 161);
    SetRect(&g_app.rcMenu, 25, 279, 61, 315);
    SetRect(&g_app.rcPlayPause, 179, 279, 215, 315);
    SetRect(&g_app.rcCenter, 100, 200, 140, 240);
    SetRect(&g_app.rcWheel, 33, 133, 208, 308);
    g_app.skinColor = plastic ? PLASTIC_COLOR : CLASSIC_COLOR;

    if (g_app.skinBrush) DeleteObject(g_app.skinBrush);
    g_app.skinBrush = CreateSolidBrush(g_app.skinColor);
}
