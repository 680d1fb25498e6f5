// Kernel services: files and folder search below the storage folder, memory, code pages,
// time formatting, power status, the clock and the last error.
#pragma once

#include "win/types.h"

// Counts WCHARs with the terminator included, so a full buffer holds 259 characters of text. It
// sizes cFileName below, so a new value also changes the layout of WIN32_FIND_DATAW.
constexpr int MAX_PATH = 260;

// File attributes and access.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
// The attributes are separate bits and can be combined, so test with & rather than ==: a read-only
// folder has 0x10 | 0x01 = 0x11.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
// Every bit is set, so any attribute test on this value succeeds and a failed query would look
// like a folder. Compare with it before testing single bits.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
// The four creation choices are plain numbers, not flags: CREATE_NEW | CREATE_ALWAYS would be 1 |
// 2 = 3, which is OPEN_EXISTING.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

// The file size is split in two: widen nFileSizeHigh to 64 bits before shifting it left by 32,
// then add nFileSizeLow. High 1 and low 0 make 4294967296 bytes.
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Left incomplete, so code that sees only this header can pass a pointer, normally null, but
// cannot create one.
struct OVERLAPPED;

// By Win32 convention failure is INVALID_HANDLE_VALUE, not null, so a plain truth test would
// accept it. Success already fills `data` with the first match: use it before calling
// FindNextFileW, and end the search with FindClose rather than CloseHandle.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE search);

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE templateFile);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
// In Win32 a read at the end of a file succeeds with a count of 0, so a loop must check the count
// as well as the result.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, OVERLAPPED* overlapped);
BOOL CloseHandle(HANDLE handle);

// Writing: only files directly in "\\Application Data", the program's own folder (created
// by SHGetSpecialFolderPathW); the storage stays read-only.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, OVERLAPPED* overlapped);
BOOL FlushFileBuffers(HANDLE file);
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR replacement, DWORD flags);
BOOL DeleteFileW(LPCWSTR path);

// Memory.
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr DWORD MEM_COMMIT = 0x00001000;
constexpr DWORD MEM_RESERVE = 0x00002000;
// Win32 expects a size of 0 with this flag, because the whole reservation goes back at once.
constexpr DWORD MEM_RELEASE = 0x00008000;
constexpr DWORD PAGE_READWRITE = 0x04;

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// The Win32 result is the reverse of a BOOL: null means the memory was freed.
HLOCAL LocalFree(HLOCAL memory);
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);

// Code pages. The ANSI code page of the device is UTF-8, so every file name converts to a path.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// `length` counts bytes and `wideLength` counts WCHARs, and the two differ: a four-byte UTF-8
// character becomes two UTF-16 units. In Win32 a `wideLength` of 0 asks for the size needed, and a
// `length` of -1 takes the text up to and including its terminator.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                        int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR text,
                        int length, LPCSTR defaultChar, LPBOOL usedDefault);

// Time.
using LCID = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out,
                   int outLength);
void GetLocalTime(SYSTEMTIME* time);
void Sleep(DWORD ms);
// Wraps to 0 after 2^32 ms, about 49.7 days. Subtract two readings as DWORDs instead of comparing
// them: 5 - 0xFFFFFFFB gives 10.
DWORD GetTickCount();

// Power.
struct SYSTEM_POWER_STATUS_EX {
    BYTE ACLineStatus;
    BYTE BatteryFlag;
    BYTE BatteryLifePercent;
    BYTE Reserved1;
    DWORD BatteryLifeTime;
    DWORD BatteryFullLifeTime;
    BYTE Reserved2;
    BYTE BackupBatteryFlag;
    BYTE BackupBatteryLifePercent;
    BYTE Reserved3;
    DWORD BackupBatteryLifeTime;
    DWORD BackupBatteryFullLifeTime;
};
constexpr BYTE AC_LINE_OFFLINE = 0;
constexpr BYTE AC_LINE_ONLINE = 1;
constexpr BYTE AC_LINE_UNKNOWN = 255;
constexpr BYTE BATTERY_FLAG_HIGH = 1;
constexpr BYTE BATTERY_FLAG_LOW = 2;
constexpr BYTE BATTERY_FLAG_CRITICAL = 4;
constexpr BYTE BATTERY_FLAG_CHARGING = 8;
constexpr BYTE BATTERY_FLAG_NO_BATTERY = 128;
// Contains every other battery bit, so check for it first, or an unknown state also reads as
// charging and as no battery.
constexpr BYTE BATTERY_FLAG_UNKNOWN = 255;
constexpr BYTE BATTERY_PERCENTAGE_UNKNOWN = 255;
constexpr DWORD BATTERY_LIFE_UNKNOWN = 0xFFFFFFFF;
BOOL GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, BOOL update);
void SystemIdleTimerReset();

// Errors and the debugger's output: a line on stderr.
void OutputDebugStringW(LPCWSTR text);
// Read it straight after the call that failed, since a later call may replace the value.
DWORD GetLastError();
void SetLastError(DWORD error);
