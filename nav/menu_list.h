// The menu list: adding fitted entries to the list box, and the scroll indicator beside it.
#pragma once

#include "win/windows.h"

// Adds `text` to `list`, fitted to the list's width and followed by "\t>" for a submenu;
// sorted with LB_ADDSTRING or appended with LB_INSERTSTRING. Returns the list box's answer.
int AddListItem(HWND list, LPCWSTR text, BOOL isSubmenu, BOOL sorted);

// Draws the scroll indicator from the count and top index of the list box.
void PaintScrollIndicator(HWND panel);
