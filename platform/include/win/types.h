// Basic types, handles and records of the device API. Names, layouts and values follow the
// Win32 conventions the player is written against; WCHAR is UTF-16 as on the handheld.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using CHAR = char;
using WCHAR = char16_t;
using TCHAR = WCHAR;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using HRESULT = LONG;
using ATOM = WORD;
using COLORREF = DWORD;

using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using LPBOOL = BOOL*;
using PLONG = LONG*;
using LPINT = int*;

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

// Handles are distinct pointer types so that mixing them up does not compile.
#define GYROLA_DECLARE_HANDLE(name) \
    struct name##__ {               \
        int unused;                 \
    };                              \
    using name = name##__*

// Each line creates its own struct and a pointer type to it, so passing an HDC where an HWND is
// due is a compile error. HGDIOBJ is void*, so a drawing handle converts to it silently, but C++
// needs a cast to get back.
GYROLA_DECLARE_HANDLE(HWND);
GYROLA_DECLARE_HANDLE(HDC);
GYROLA_DECLARE_HANDLE(HBITMAP);
GYROLA_DECLARE_HANDLE(HBRUSH);
GYROLA_DECLARE_HANDLE(HFONT);
GYROLA_DECLARE_HANDLE(HPEN);
GYROLA_DECLARE_HANDLE(HICON);
GYROLA_DECLARE_HANDLE(HCURSOR);
GYROLA_DECLARE_HANDLE(HMENU);
GYROLA_DECLARE_HANDLE(HINSTANCE);
GYROLA_DECLARE_HANDLE(HKEY);
GYROLA_DECLARE_HANDLE(HRGN);
#undef GYROLA_DECLARE_HANDLE

using HANDLE = void*;
using HGDIOBJ = void*;
using HLOCAL = void*;
using HMODULE = HINSTANCE;
using PHKEY = HKEY*;

#define WINAPI
#define CALLBACK

// BOOL is an int and any nonzero value counts as true, so test a result against FALSE or zero, not
// for equality with TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// A reinterpret_cast is not allowed in a constant expression, hence const rather than constexpr;
// inline lets each source file that includes the header share one definition.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

// By Win32 convention right and bottom lie just outside the rectangle, so the width is right -
// left: left 10 and right 30 cover columns 10 to 29.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// One 64-bit count in two halves, so compare the high parts first. The struct is only guaranteed
// DWORD alignment; join the halves by shifting instead of casting its address to a 64-bit pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// wDayOfWeek stands between the month and the day, so a positional initialiser that gives year,
// month, day puts the day in the wrong field.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

constexpr WORD LOWORD(DWORD_PTR v) {
    return static_cast<WORD>(v & 0xFFFF);
}
// Takes bits 16 to 31 only, even from a 64-bit value: 0x12345678 gives 0x1234. The result is
// unsigned, so a packed coordinate that may be negative needs a cast to SHORT: 0xFFFF is then -1.
constexpr WORD HIWORD(DWORD_PTR v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// `hi` is widened to DWORD before the shift, as a WORD would promote to signed int and 0x8000 <<
// 16 does not fit there. MAKELONG(0x5678, 0x1234) is 0x12345678.
constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// The step through DWORD stops sign extension where LPARAM has 64 bits: with `hi` 0x8000 and `lo`
// 0 the result is 0x80000000, not 0xFFFFFFFF80000000.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}

// Red goes in the lowest byte, the reverse of the usual RRGGBB notation: RGB(0x12, 0x34, 0x56) is
// 0x00563412. The top byte stays zero.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// Resource names: a small integer in place of a text pointer.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}
// Any value below 65536 counts as a number, which holds for each result of MAKEINTRESOURCEW
// because a WORD fills only the low 16 bits. Check this before reading a name as text; a null
// pointer also passes, as number 0.
inline bool IS_INTRESOURCE(LPCWSTR p) {
    return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0;
}
#define MAKEINTRESOURCE MAKEINTRESOURCEW

// Error codes (GetLastError) used by the device.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
// In Win32 this is how a file search ends normally; another code after FindNextFileW fails means
// the listing was cut short.
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
// Win32 can also set this after a success, when CREATE_ALWAYS or OPEN_ALWAYS found an existing
// file, so it proves no failure by itself. CREATE_NEW on an existing file fails with
// ERROR_FILE_EXISTS.
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
