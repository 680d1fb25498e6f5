// Painting the list box: the background in the parent's brush, each row's text expanded at
// the tab stops, and the selected row inverted.
#include <algorithm>
#include <string_view>

#include "gdi/text_direction.h"
#include "user/listbox_descriptor.h"

namespace gyrola::device {

namespace {

// The selected row is drawn white on black: it reads as an inverted LCD line on the pale
// panel colours, like the black thumb of the scroll indicator beside the list.
constexpr COLORREF kSelectedText = RGB(255, 255, 255);
constexpr COLORREF kSelectedFill = RGB(0, 0, 0);

int UnitsToPixels(int units) {
    return units * kDialogBaseUnitX / 4;
}

// The brush the parent wants behind the list (it may also set the DC's text colour and
// background mode); white when the parent leaves it to the list.
HBRUSH BackgroundBrush(HWND hwnd, HDC hdc) {
    const HWND parent = GetParent(hwnd);
    LRESULT brush = 0;
    if (parent) {
        brush = SendMessageW(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(hdc),
                             reinterpret_cast<LPARAM>(hwnd));
    }
    if (brush) return reinterpret_cast<HBRUSH>(brush);
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

// The first tab column right of `x`: an explicit stop, else the next multiple of the spacing
// after the last explicit stop.
int NextTabStop(const ListBox& box, int x) {
    const auto stop = std::upper_bound(box.tabStops.begin(), box.tabStops.end(), x);
    if (stop != box.tabStops.end()) return *stop;
    const int base = box.tabStops.empty() ? 0 : box.tabStops.back();
    return base + ((x - base) / box.tabSpacing + 1) * box.tabSpacing;
}

// Where the first part of a row's text (up to its first TAB) starts. Device: a text that
// reads right to left starts at its right, as lists of mixed names show them: it ends at the
// margin before the row's right edge, or a space before the tab column where its next part
// starts.
int FirstPartStart(HDC hdc, const ListBox& box, std::u16string_view text, const RECT& row) {
    const int left = row.left + kTextMargin;
    const size_t tab = text.find(u'\t');
    const std::u16string_view part = text.substr(0, tab);
    if (part.empty() || !ReadsRightToLeft(part)) return left;
    SIZE extent{};
    GetTextExtentPoint32W(hdc, part.data(), static_cast<int>(part.size()), &extent);
    int end = row.right - kTextMargin;
    if (tab != std::u16string_view::npos && (box.style & LBS_USETABSTOPS)) {
        // A space's width before the next part, as between words.
        SIZE space{};
        GetTextExtentPoint32W(hdc, u" ", 1, &space);
        const int column = NextTabStop(box, kTextMargin + extent.cx + space.cx) + row.left;
        end = std::min(end, column - static_cast<int>(space.cx));
    }
    return std::max(left, end - static_cast<int>(extent.cx));
}

// Draws `text` in `row`, vertically centred; each part after a TAB starts at the next tab
// column. Without LBS_USETABSTOPS a TAB advances like a space.
// Device: tab columns count from the row's left edge, not from the text's margin as on Win32,
// so a stop of 80 units is exactly pixel column 160 of the list.
void DrawRowText(HDC hdc, const ListBox& box, std::u16string_view text, const RECT& row) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(hdc, &metrics);
    const int y = row.top + (row.bottom - row.top - metrics.tmHeight) / 2;
    int x = FirstPartStart(hdc, box, text, row);
    while (true) {
        const size_t tab = text.find(u'\t');
        const std::u16string_view part = text.substr(0, tab);
        SIZE extent{};
        if (!part.empty()) {
            ExtTextOutW(hdc, x, y, ETO_CLIPPED, &row, part.data(), static_cast<UINT>(part.size()),
                        nullptr);
            GetTextExtentPoint32W(hdc, part.data(), static_cast<int>(part.size()), &extent);
        }
        if (tab == std::u16string_view::npos) return;
        x += extent.cx;
        if (box.style & LBS_USETABSTOPS) {
            x = NextTabStop(box, x - row.left) + row.left;
        } else {
            SIZE space{};
            GetTextExtentPoint32W(hdc, u" ", 1, &space);
            x += space.cx;
        }
        text.remove_prefix(tab + 1);
    }
}

void PaintRow(HDC hdc, const ListBox& box, int index, const RECT& row, HBRUSH background) {
    const std::u16string_view text = box.Text(index);
    if (index != box.selected) {
        FillRect(hdc, &row, background);
        DrawRowText(hdc, box, text, row);
        return;
    }
    FillRect(hdc, &row, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const COLORREF oldText = SetTextColor(hdc, kSelectedText);
    const COLORREF oldBack = SetBkColor(hdc, kSelectedFill);
    DrawRowText(hdc, box, text, row);
    SetBkColor(hdc, oldBack);
    SetTextColor(hdc, oldText);
}

// Paints the rows that meet `area`, and the background below the last entry.
void PaintRows(HWND hwnd, HDC hdc, const ListBox& box, const RECT& area, HBRUSH background) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const HGDIOBJ oldFont = box.font ? SelectObject(hdc, box.font) : nullptr;
    int index = box.top;
    for (; index < box.Count(); ++index) {
        const RECT row = RowRect(hwnd, box, index);
        if (row.top >= client.bottom) break;
        RECT overlap{};
        if (IntersectRect(&overlap, &row, &area)) PaintRow(hdc, box, index, row, background);
    }
    RECT rest = client;
    rest.top = std::min(client.bottom, (index - box.top) * box.itemHeight);
    RECT overlap{};
    if (IntersectRect(&overlap, &rest, &area)) FillRect(hdc, &overlap, background);
    if (oldFont) SelectObject(hdc, oldFont);
}

}  // namespace

LRESULT SetTabStops(ListBox& box, int count, const INT* stops) {
    if (count < 0 || (count > 0 && !stops)) return FALSE;
    if (count == 0) {
        box.tabStops.clear();
        box.tabSpacing = UnitsToPixels(kDefaultTabUnits);
        return TRUE;
    }
    std::vector<int> pixels;
    for (int n = 0; n < count; ++n) {
        if (stops[n] <= 0) return FALSE;  // A stop at or left of the margin is refused.
        pixels.push_back(UnitsToPixels(stops[n]));
    }
    if (count == 1) {
        // One value sets the spacing of evenly spaced stops.
        box.tabStops.clear();
        box.tabSpacing = pixels.front();
        return TRUE;
    }
    std::sort(pixels.begin(), pixels.end());
    box.tabStops = std::move(pixels);
    box.tabSpacing = UnitsToPixels(kDefaultTabUnits);
    return TRUE;
}

LRESULT EraseBackground(HWND hwnd, HDC hdc) {
    const ListBox* box = FindListBox(hwnd);
    if (!box || !box->redraw) return 1;
    const HBRUSH background = BackgroundBrush(hwnd, hdc);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, background);
    return 1;
}

LRESULT Paint(HWND hwnd) {
    PAINTSTRUCT ps{};
    const HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return 0;
    const ListBox* box = FindListBox(hwnd);
    if (box && box->redraw) {
        const HBRUSH background = BackgroundBrush(hwnd, hdc);
        // The parent may have destroyed the list while it chose the brush.
        box = FindListBox(hwnd);
        if (box) PaintRows(hwnd, hdc, *box, ps.rcPaint, background);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

int FontRowHeight(HWND hwnd, HFONT font) {
    const HDC hdc = GetDC(hwnd);
    if (!hdc) return kDefaultItemHeight;
    const HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    TEXTMETRICW metrics{};
    const bool measured = GetTextMetricsW(hdc, &metrics) && metrics.tmHeight > 0;
    if (oldFont) SelectObject(hdc, oldFont);
    ReleaseDC(hwnd, hdc);
    return measured ? std::min<int>(metrics.tmHeight, 255) : kDefaultItemHeight;
}

}  // namespace gyrola::device
