// Wide-string helpers that never write past the capacity they are given (in characters).
// On a text that does not fit they copy what fits, terminate it, and report the shortfall.
#pragma once

#include "win/types.h"

constexpr HRESULT S_OK = 0;
constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007A);
constexpr HRESULT STRSAFE_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057);
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

HRESULT StringCchCopyW(LPWSTR dst, size_t capacity, LPCWSTR src);
HRESULT StringCchCopyNW(LPWSTR dst, size_t capacity, LPCWSTR src, size_t count);
HRESULT StringCchCatW(LPWSTR dst, size_t capacity, LPCWSTR src);
HRESULT StringCchLengthW(LPCWSTR text, size_t capacity, size_t* length);
// Supports %d, %u, %s (a wide text), %c and %% with an optional width and '-' flag.
HRESULT StringCchPrintfW(LPWSTR dst, size_t capacity, LPCWSTR format, ...);

int lstrlenW(LPCWSTR text);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
// Compares ignoring case: Latin, Greek, Cyrillic, Armenian and full-width Latin letters fold;
// other characters compare as they are.
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int _wcsnicmp(LPCWSTR a, LPCWSTR b, size_t count);
