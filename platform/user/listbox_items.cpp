// The list box's entries: adding in sorted order or at a place, removing, reading back and
// searching by prefix.
#include <algorithm>
#include <new>
#include <string_view>

#include "user/listbox_collate.h"
#include "user/listbox_descriptor.h"

namespace gyrola::device {

namespace {

// Inserts `text` at `index` (0..count) and keeps the selection on its entry.
LRESULT Insert(HWND hwnd, ListBox& box, int index, std::u16string_view text) {
    if (box.Count() >= kMaxListItems) return LB_ERRSPACE;
    const ListItem item{box.texts.size(), text.size(), 0};
    try {
        box.texts.append(text);
        box.items.insert(box.items.begin() + index, item);
    } catch (const std::bad_alloc&) {
        box.texts.resize(item.start);
        return LB_ERRSPACE;
    }
    if (box.selected >= index) ++box.selected;
    InvalidateAll(hwnd, box);
    return index;
}

// The place of `text` in a sorted list: after every entry that sorts before it or equal to it.
int SortedPlace(const ListBox& box, std::u16string_view text) {
    // A folder's names come nearly in order: most go at the end, which one comparison shows.
    if (box.items.empty() || CompareListTexts(text, box.Text(box.items.back())) >= 0) {
        return box.Count();
    }
    const auto place = std::upper_bound(box.items.begin(), box.items.end(), text,
                                        [&box](std::u16string_view t, const ListItem& item) {
                                            return CompareListTexts(t, box.Text(item)) < 0;
                                        });
    return static_cast<int>(place - box.items.begin());
}

// Rewrites the texts of the entries end to end, dropping those that deleted entries left;
// when there is no memory for it they simply stay.
void DropUnusedTexts(ListBox& box) {
    std::u16string texts;
    try {
        texts.reserve(box.texts.size() - box.unusedUnits);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (ListItem& item : box.items) {
        const std::u16string_view text = box.Text(item);
        item.start = texts.size();
        texts.append(text);
    }
    box.texts = std::move(texts);
    box.unusedUnits = 0;
}

}  // namespace

LRESULT AddString(HWND hwnd, ListBox& box, LPCWSTR text) {
    if (!text) return LB_ERR;
    const std::u16string_view view(text);
    const int index = box.style & LBS_SORT ? SortedPlace(box, view) : box.Count();
    return Insert(hwnd, box, index, view);
}

LRESULT InsertString(HWND hwnd, ListBox& box, int index, LPCWSTR text) {
    if (!text) return LB_ERR;
    if (index == -1) index = box.Count();
    if (index < 0 || index > box.Count()) return LB_ERR;
    return Insert(hwnd, box, index, text);
}

LRESULT DeleteString(HWND hwnd, ListBox& box, int index) {
    if (!box.Valid(index)) return LB_ERR;
    box.unusedUnits += box.Item(index).length;
    box.items.erase(box.items.begin() + index);
    // Compacted once deleted texts fill half the buffer: never more work than the deletions made.
    if (box.unusedUnits > box.texts.size() / 2) DropUnusedTexts(box);
    if (box.selected == index) {
        box.selected = -1;
    } else if (box.selected > index) {
        --box.selected;
    }
    if (box.top > index) --box.top;
    ClampTop(hwnd, box);
    InvalidateAll(hwnd, box);
    return box.Count();
}

LRESULT ResetContent(HWND hwnd, ListBox& box) {
    // The buffers keep their room: a reset is mostly followed by a refill of about as many
    // entries, which then neither allocates nor touches fresh pages.
    box.items.clear();
    box.texts.clear();
    box.unusedUnits = 0;
    box.selected = -1;
    box.top = 0;
    InvalidateAll(hwnd, box);
    return LB_OKAY;
}

LRESULT GetText(const ListBox& box, int index, LPWSTR buffer) {
    if (!buffer || !box.Valid(index)) return LB_ERR;
    // As Win32, the caller sizes the buffer with LB_GETTEXTLEN; the whole text is copied.
    const std::u16string_view text = box.Text(index);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    return static_cast<LRESULT>(text.size());
}

LRESULT GetTextLength(const ListBox& box, int index) {
    if (!box.Valid(index)) return LB_ERR;
    return static_cast<LRESULT>(box.Item(index).length);
}

LRESULT FindString(const ListBox& box, int start, LPCWSTR prefix) {
    if (!prefix || box.items.empty()) return LB_ERR;
    const std::u16string_view wanted(prefix);
    // From the entry after `start` to the end, then from the first up to `start` itself; a
    // start outside the list searches the whole list from the first entry.
    const int count = box.Count();
    const int first = box.Valid(start) ? start + 1 : 0;
    for (int n = 0; n < count; ++n) {
        const int index = (first + n) % count;
        if (StartsWithIgnoringCase(box.Text(index), wanted)) {
            return index;
        }
    }
    return LB_ERR;
}

LRESULT SelectString(HWND hwnd, ListBox& box, int start, LPCWSTR prefix) {
    const LRESULT found = FindString(box, start, prefix);
    if (found != LB_ERR) SetSelection(hwnd, box, static_cast<int>(found));
    return found;
}

LRESULT SetItemData(ListBox& box, int index, LPARAM data) {
    if (!box.Valid(index)) return LB_ERR;
    box.Item(index).data = static_cast<ULONG_PTR>(data);
    return LB_OKAY;
}

LRESULT GetItemData(const ListBox& box, int index) {
    if (!box.Valid(index)) return LB_ERR;
    return static_cast<LRESULT>(box.Item(index).data);
}

}  // namespace gyrola::device
