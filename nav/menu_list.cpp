#include "nav/menu_list.h"

int AddListItem(HWND, LPCWSTR, BOOL, BOOL) {
    return 0;
}

void PaintScrollIndicator(HWND) {}
