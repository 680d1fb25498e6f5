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
    try {
        auto item = std::make_unique<ListItem>(ListItem{std::u16string(text), 0});
        box.items.insert(box.items.begin() + index, std::move(item));
    } catch (const std::bad_alloc&) {
        return LB_ERRSPACE;
    }
    if (box.selected >= index) ++box.selected;
    InvalidateAll(hwnd, box);
    return index;
}

// The place of `text` in a sorted list: after every entry that sorts before it or equal to it.
int SortedPlace(const ListBox& box, std::u16string_view text) {
    // A folder's names come nearly in order: most go at the end, which one comparison shows.
    if (box.items.empty() || CompareListTexts(text, box.items.back()->text) >= 0) {
        return box.Count();
    }
    const auto place =
        std::upper_bound(box.items.begin(), box.items.end(), text,
                         [](std::u16string_view t, const std::unique_ptr<ListItem>& item) {
                             return CompareListTexts(t, item->text) < 0;
                         });
    return static_cast<int>(place - box.items.begin());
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
    box.items.erase(box.items.begin() + index);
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
    box.items.clear();
    box.items.shrink_to_fit();
    box.selected = -1;
    box.top = 0;
    InvalidateAll(hwnd, box);
    return LB_OKAY;
}

LRESULT GetText(const ListBox& box, int index, LPWSTR buffer) {
    if (!buffer || !box.Valid(index)) return LB_ERR;
    // As Win32, the caller sizes the buffer with LB_GETTEXTLEN; the whole text is copied.
    const std::u16string& text = box.Item(index).text;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    return static_cast<LRESULT>(text.size());
}

LRESULT GetTextLength(const ListBox& box, int index) {
    if (!box.Valid(index)) return LB_ERR;
    return static_cast<LRESULT>(box.Item(index).text.size());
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
        if (StartsWithIgnoringCase(box.Item(index).text, wanted)) {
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
