// The menu list: adding fitted entries to the list box, refilling it without flicker, and the
// scroll indicator beside it.
#pragma once

#include "win/windows.h"

// Adds `text` to `list`, fitted to the list's width and followed by "\t>" for a submenu;
// sorted with LB_ADDSTRING or appended with LB_INSERTSTRING. Returns the list box's answer.
int AddListItem(HWND list, LPCWSTR text, BOOL isSubmenu, BOOL sorted);

// The first steps of every refill: redrawing off, the list emptied.
void BeginListRefill(HWND list);
// The last steps: redrawing on, the list and the scroll indicator invalidated with erase.
void EndListRefill(HWND list);

// Copies the text of entry `index` into `text` (room for `capacity` characters with the
// terminator). An entry that does not exist, or does not fit, gives an empty text.
void GetListText(HWND list, int index, LPWSTR text, int capacity);

// Draws the scroll indicator from the count and top index of the list box.
void PaintScrollIndicator(HWND panel);
