// The folder browser: listing a folder, entering it, going up, and starting a file.
#pragma once

#include "win/windows.h"

// Fills `list` with the sub-folders and music files of `folder` (ending with "\"). TRUE always.
BOOL ListFolder(HWND list, LPCWSTR folder);

// With `enter`, enters the folder or starts the file at entry `index`; otherwise goes up one
// folder (index unused).
BOOL BrowserActivate(HWND list, int index, BOOL enter);

// Replaces `text`, in place, by the part after its last `ch`.
void KeepAfterLast(LPWSTR text, WCHAR ch);
