// Resources compiled into the executable: bitmaps and icons found by name or number.
#pragma once

#include "win/types.h"

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);
