#include "skin/face.h"

#include "shell/app_state.h"
#include "skin/layout.h"

namespace {

// Draws a face piece at its full size with magenta as the key colour; a bitmap that failed to
// load draws nothing.
void DrawFacePiece(HDC hdc, HBITMAP bitmap, POINT at) {
    BITMAP bm = {};
    GetObjectW(bitmap, sizeof bm, &bm);
    TransparentImage(hdc, at.x, at.y, bm.bmWidth, bm.bmHeight, bitmap, 0, 0, bm.bmWidth,
                     bm.bmHeight, FACE_KEY_COLOR);
}

}  // namespace

void PaintSkin(HDC hdc) {
    // Back to front, all in the back buffer; nothing of the previous composition is reused.
    BlitBitmap(g_app.hdcBack, g_app.bmpBkgrd, BACKGROUND_PIECE.at.x, BACKGROUND_PIECE.at.y);
    DrawFacePiece(g_app.hdcBack, g_app.bmpBack, BACK_BUTTON.at);
    DrawFacePiece(g_app.hdcBack, g_app.bmpMenu, MENU_BUTTON.at);
    DrawFacePiece(g_app.hdcBack, g_app.bmpPlayPause, PLAY_PAUSE_BUTTON.at);
    DrawFacePiece(g_app.hdcBack, g_app.bmpForward, FORWARD_BUTTON.at);

    // What lies under the thumb is kept, so that the thumb can move without recomposing.
    BitBlt(g_app.hdcThumbSave, 0, 0, g_app.thumbW, g_app.thumbH, g_app.hdcBack, g_app.thumbX,
           g_app.thumbY, SRCCOPY);
    TransparentImage(g_app.hdcBack, g_app.thumbX, g_app.thumbY, g_app.thumbW, g_app.thumbH,
                     g_app.bmpThumb, 0, 0, g_app.thumbW, g_app.thumbH, FACE_KEY_COLOR);
    DrawFacePiece(g_app.hdcBack, g_app.bmpBorder, BORDER_PIECE.at);

    // One copy, so the screen never shows a half-drawn face.
    BitBlt(hdc, 0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES), g_app.hdcBack, 0, 0,
           SRCCOPY);
}

void BlitBitmap(HDC hdc, HBITMAP bitmap, int x, int y) {
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BITMAP bm = {};
    GetObjectW(bitmap, sizeof bm, &bm);
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void DrawPressedButton(HBITMAP bitmap, POINT at) {
    // Straight onto the screen, not into the back buffer: the next face copy removes it.
    HDC hdc = GetDC(g_app.hwndMain);
    DrawFacePiece(hdc, bitmap, at);
    ReleaseDC(g_app.hwndMain, hdc);
}

void RepaintFace() {
    HDC hdc = GetDC(g_app.hwndMain);
    PaintSkin(hdc);
    ReleaseDC(g_app.hwndMain, hdc);
}
