// Drawing: device contexts, bitmaps, brushes, fonts and text, blits and the display escape.
#pragma once

#include "win/types.h"

// Step from row to row by bmWidthBytes and not by bmWidth times the pixel size, since rows may end
// in padding.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

constexpr int LF_FACESIZE = 32;

// By the Win32 convention a negative lfHeight asks for a character height and a positive one for a
// cell height, which includes the internal leading. The face name has room for 31 characters and
// the terminator.
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

// tmHeight is tmAscent plus tmDescent and already contains the internal leading, but not the
// external. Lines of height 16 with an external leading of 1 are therefore set 17 apart.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
// PATCOPY, BLACKNESS and WHITENESS read no source, so they suit PatBlt, which has no source
// argument; SRCCOPY needs the one BitBlt takes.
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Font weights and character sets.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;

// DrawText formats.
constexpr UINT DT_TOP = 0x00000000;
// Zero like DT_TOP, so a bit test cannot find it: left is the absence of DT_CENTER and DT_RIGHT.
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
// In Win32 this and DT_BOTTOM act only together with DT_SINGLELINE.
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
// Measures instead of drawing: the rectangle passed in is changed to fit the text.
constexpr UINT DT_CALCRECT = 0x00000400;
// Without this flag Win32 reads & as a mark to underline the next character, so a title with an
// ampersand would lose it.
constexpr UINT DT_NOPREFIX = 0x00000800;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int SYSTEM_FONT = 13;

// Escapes.
constexpr int QUERYESCSUPPORT = 8;
constexpr int SETPOWERMANAGEMENT = 6147;
constexpr int GETPOWERMANAGEMENT = 6148;

// The display power record of SETPOWERMANAGEMENT (12 bytes).
struct VIDEO_POWER_MANAGEMENT {
    ULONG Length;
    ULONG DPMSVersion;
    ULONG PowerState;
};
constexpr ULONG VideoPowerOn = 1;
constexpr ULONG VideoPowerStandBy = 2;
constexpr ULONG VideoPowerSuspend = 3;
constexpr ULONG VideoPowerOff = 4;

// Device contexts.
int GetDeviceCaps(HDC hdc, int index);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int ExtEscape(HDC hdc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output);

// Objects.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Select the object out of its device context first, by putting back the handle that SelectObject
// returned.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* font);

// Drawing.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// The right and bottom edges are left out: a rectangle from 0 to 10 fills columns 0 to 9.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL TransparentImage(HDC dst, int dstX, int dstY, int dstWidth, int dstHeight, HANDLE src,
                      int srcX, int srcY, int srcWidth, int srcHeight, COLORREF transparent);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// Text.
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx);
// The partial widths are running totals: characters 5, 6 and 7 wide give 5, 11 and 18, and a
// maxExtent of 12 sets fit to 2.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit,
                           LPINT partialWidths, LPSIZE size);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);
