// The list box's private descriptor, kept in its class's window bytes, and the helpers that
// its window procedure delegates to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/gdi.h"
#include "win/user.h"

namespace gyrola::device {

// The platform's 16-bit item limit; insertions past it fail with LB_ERRSPACE.
inline constexpr int kMaxListItems = 32767;
// Dialog base unit across: with 8, one dialog unit is 2 pixels, so a tab stop of 80 units
// sets its column at 160 pixels, the right-hand column of a 173-pixel list.
inline constexpr int kDialogBaseUnitX = 8;
// Spacing of the tab stops when none are set, in dialog units.
inline constexpr int kDefaultTabUnits = 32;
// Left margin of a row's text, in pixels.
inline constexpr int kTextMargin = 2;
// Row height when no font can be measured, in pixels.
inline constexpr int kDefaultItemHeight = 16;

struct ListItem {
    size_t start = 0;    // where the text begins in the list's `texts`
    size_t length = 0;   // the whole text, as given, in units
    ULONG_PTR data = 0;  // the value of LB_SETITEMDATA
};

struct ListBox {
    DWORD style = 0;                      // LBS_ bits given at creation
    std::vector<ListItem> items;          // the entries in display order; moving one shifts
                                          // these small records, never texts
    std::u16string texts;                 // the entries' texts end to end, in no set order
    size_t unusedUnits = 0;               // units of `texts` that deleted entries left
    int selected = -1;                    // selected entry, -1 for none
    int top = 0;                          // first entry in view
    int itemHeight = kDefaultItemHeight;  // row height in pixels
    HFONT font = nullptr;                 // WM_SETFONT's font; null draws in the DC's own
    bool redraw = true;                   // WM_SETREDRAW; false: no invalidation, no paint
    std::vector<int> tabStops;            // explicit tab columns in pixels, ascending
    int tabSpacing = kDefaultTabUnits * kDialogBaseUnitX / 4;  // stops past the explicit ones

    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    // Callers check Valid() first.
    ListItem& Item(int index) { return items[static_cast<size_t>(index)]; }
    const ListItem& Item(int index) const { return items[static_cast<size_t>(index)]; }
    std::u16string_view Text(const ListItem& item) const {
        return std::u16string_view(texts).substr(item.start, item.length);
    }
    std::u16string_view Text(int index) const { return Text(Item(index)); }
};

/// The descriptor of a list box window; null once it has been freed or for other windows.
ListBox* FindListBox(HWND hwnd);

/// A list box message's index argument: Win32 reads it as a 32-bit signed int.
int IndexArg(WPARAM wParam);

// View: rows in view, scrolling and invalidation (listbox_view.cpp).
int PageRows(HWND hwnd, const ListBox& box);
RECT RowRect(HWND hwnd, const ListBox& box, int index);
void InvalidateAll(HWND hwnd, const ListBox& box);
void InvalidateRow(HWND hwnd, const ListBox& box, int index);
void SetTop(HWND hwnd, ListBox& box, int top);
void SetSelection(HWND hwnd, ListBox& box, int index);
void ClampTop(HWND hwnd, ListBox& box);

// Entries (listbox_items.cpp).
LRESULT AddString(HWND hwnd, ListBox& box, LPCWSTR text);
LRESULT InsertString(HWND hwnd, ListBox& box, int index, LPCWSTR text);
LRESULT DeleteString(HWND hwnd, ListBox& box, int index);
LRESULT ResetContent(HWND hwnd, ListBox& box);
LRESULT GetText(const ListBox& box, int index, LPWSTR buffer);
LRESULT GetTextLength(const ListBox& box, int index);
LRESULT FindString(const ListBox& box, int start, LPCWSTR prefix);
LRESULT SelectString(HWND hwnd, ListBox& box, int start, LPCWSTR prefix);
LRESULT SetItemData(ListBox& box, int index, LPARAM data);
LRESULT GetItemData(const ListBox& box, int index);

// Selection and scrolling (listbox_view.cpp).
LRESULT SetCurSel(HWND hwnd, ListBox& box, int index);
LRESULT SetTopIndex(HWND hwnd, ListBox& box, int index);
LRESULT SetItemHeight(HWND hwnd, ListBox& box, LPARAM lParam);
LRESULT GetItemRect(HWND hwnd, const ListBox& box, int index, RECT* rect);

// Painting (listbox_paint.cpp).
LRESULT SetTabStops(ListBox& box, int count, const INT* stops);
LRESULT EraseBackground(HWND hwnd, HDC hdc);
LRESULT Paint(HWND hwnd);
int FontRowHeight(HWND hwnd, HFONT font);

}  // namespace gyrola::device
