#include "nav/browser.h"

BOOL ListFolder(HWND, LPCWSTR) {
    return 0;
}

BOOL BrowserActivate(HWND, int, BOOL) {
    return 0;
}

void KeepAfterLast(LPWSTR, WCHAR) {}
