// The system list box: a window class whose procedure keeps its entries in a descriptor held
// in the class's window bytes, and delegates every message to the helpers of the listbox_
// files.
#include "user/listbox.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "kernel/debug_trace.h"
#include "user/listbox_descriptor.h"
#include "user/user_state.h"

namespace gyrola::device {

namespace {

// The descriptor's place in the class's window bytes; GWLP_USERDATA is the application's.
constexpr int kDescriptorIndex = 0;
// The list box's own message numbers (LB_ADDSTRING and up).
constexpr UINT kFirstListMessage = 0x0180;
constexpr UINT kLastListMessage = 0x01FF;

LPCWSTR TextArg(LPARAM lParam) {
    return reinterpret_cast<LPCWSTR>(lParam);
}

// Creates the descriptor from the creation style; FALSE fails the window's creation.
LRESULT Attach(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    std::unique_ptr<ListBox> box;
    try {
        box = std::make_unique<ListBox>();
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    box->style = create ? static_cast<DWORD>(create->style)
                        : static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    box->redraw = !(box->style & LBS_NOREDRAW);
    SetWindowLongPtrW(hwnd, kDescriptorIndex, reinterpret_cast<LONG_PTR>(box.get()));
    const LRESULT created = DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
    if (created) {
        box.release();  // Owned by the window from here on; Detach frees it.
    } else {
        SetWindowLongPtrW(hwnd, kDescriptorIndex, 0);
    }
    return created;
}

// Rows start as high as the DC's own font, until WM_SETFONT or LB_SETITEMHEIGHT says else.
LRESULT MeasureDefaultFont(HWND hwnd, ListBox& box) {
    box.itemHeight = FontRowHeight(hwnd, nullptr);
    return 0;
}

// Frees the descriptor on whichever of WM_DESTROY and WM_NCDESTROY comes first.
LRESULT Detach(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::unique_ptr<ListBox> box(FindListBox(hwnd));
    SetWindowLongPtrW(hwnd, kDescriptorIndex, 0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Tells the parent about `code` with WM_COMMAND, as Win32 controls do.
void Notify(HWND hwnd, WORD code) {
    const HWND parent = GetParent(hwnd);
    if (!parent) return;
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code);
    SendMessageW(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(hwnd));
}

// Moves the selection on behalf of the user, who is told about it with LBS_NOTIFY.
void SelectByUser(HWND hwnd, ListBox& box, int index) {
    if (!box.Valid(index) || index == box.selected) return;
    SetSelection(hwnd, box, index);
    if (box.style & LBS_NOTIFY) Notify(hwnd, LBN_SELCHANGE);
}

// A tap takes the focus and selects the row under it, if it holds an entry.
LRESULT ButtonDown(HWND hwnd, LPARAM lParam) {
    SetFocus(hwnd);
    // The parent may have acted on LBN_SETFOCUS, even destroyed the list.
    ListBox* box = FindListBox(hwnd);
    if (!box) return 0;
    const POINT point{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                      static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
    RECT client{};
    GetClientRect(hwnd, &client);
    if (!PtInRect(&client, point)) return 0;
    SelectByUser(hwnd, *box, box->top + (point.y - client.top) / box->itemHeight);
    return 0;
}

// Up and down move the selection one entry; with none, either selects the first.
LRESULT KeyDown(HWND hwnd, ListBox& box, WPARAM key) {
    if ((key != VK_UP && key != VK_DOWN) || box.items.empty()) return 0;
    const int step = key == VK_UP ? -1 : 1;
    const int index = box.selected < 0 ? 0 : std::clamp(box.selected + step, 0, box.Count() - 1);
    SelectByUser(hwnd, box, index);
    return 0;
}

LRESULT SetFont(HWND hwnd, ListBox& box, WPARAM font, LPARAM redraw) {
    box.font = reinterpret_cast<HFONT>(font);
    box.itemHeight = FontRowHeight(hwnd, box.font);
    ClampTop(hwnd, box);
    if (LOWORD(static_cast<DWORD_PTR>(redraw))) InvalidateAll(hwnd, box);
    return 0;
}

// While redrawing is off nothing is invalidated or painted; turning it on paints nothing by
// itself, the caller invalidates.
LRESULT SetRedraw(ListBox& box, WPARAM on) {
    box.redraw = on != 0;
    return 0;
}

// A list box message this device does not implement: said once in the debug trace, so that
// a caller relying on it finds out, then left to DefWindowProcW.
LRESULT Unhandled(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& traced = User().tracedListMessages;
    const std::size_t bit = msg - kFirstListMessage;
    if (!traced.test(bit)) {
        traced.set(bit);
        DebugTrace("LISTBOX does not handle message 0x%04X; passed to DefWindowProcW", msg);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return Attach(hwnd, wParam, lParam);
    ListBox* box = FindListBox(hwnd);
    if (!box) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE:
            return MeasureDefaultFont(hwnd, *box);
        case WM_DESTROY:
        case WM_NCDESTROY:
            return Detach(hwnd, msg, wParam, lParam);
        case WM_SIZE:
            ClampTop(hwnd, *box);
            return 0;
        case WM_SETFONT:
            return SetFont(hwnd, *box, wParam, lParam);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(box->font);
        case WM_SETREDRAW:
            return SetRedraw(*box, wParam);
        case WM_ERASEBKGND:
            return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        case WM_PAINT:
            return Paint(hwnd);
        case WM_SETFOCUS:
            Notify(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Notify(hwnd, LBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            return ButtonDown(hwnd, lParam);
        case WM_KEYDOWN:
            return KeyDown(hwnd, *box, wParam);
        case LB_ADDSTRING:
            return AddString(hwnd, *box, TextArg(lParam));
        case LB_INSERTSTRING:
            return InsertString(hwnd, *box, IndexArg(wParam), TextArg(lParam));
        case LB_DELETESTRING:
            return DeleteString(hwnd, *box, IndexArg(wParam));
        case LB_RESETCONTENT:
            return ResetContent(hwnd, *box);
        case LB_GETCOUNT:
            return box->Count();
        case LB_SETCURSEL:
            return SetCurSel(hwnd, *box, IndexArg(wParam));
        case LB_GETCURSEL:
            return box->selected < 0 ? LB_ERR : box->selected;
        case LB_GETTEXT:
            return GetText(*box, IndexArg(wParam), reinterpret_cast<LPWSTR>(lParam));
        case LB_GETTEXTLEN:
            return GetTextLength(*box, IndexArg(wParam));
        case LB_SELECTSTRING:
            return SelectString(hwnd, *box, IndexArg(wParam), TextArg(lParam));
        case LB_FINDSTRING:
            return FindString(*box, IndexArg(wParam), TextArg(lParam));
        case LB_GETTOPINDEX:
            return box->top;
        case LB_SETTOPINDEX:
            return SetTopIndex(hwnd, *box, IndexArg(wParam));
        case LB_GETITEMRECT:
            return GetItemRect(hwnd, *box, IndexArg(wParam), reinterpret_cast<RECT*>(lParam));
        case LB_SETITEMDATA:
            return SetItemData(*box, IndexArg(wParam), lParam);
        case LB_GETITEMDATA:
            return GetItemData(*box, IndexArg(wParam));
        case LB_SETITEMHEIGHT:
            return SetItemHeight(hwnd, *box, lParam);
        case LB_GETITEMHEIGHT:
            return box->itemHeight;
        case LB_SETTABSTOPS:
            return SetTabStops(*box, IndexArg(wParam), reinterpret_cast<const INT*>(lParam));
        default:
            if (msg >= kFirstListMessage && msg <= kLastListMessage) {
                return Unhandled(hwnd, msg, wParam, lParam);
            }
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

ListBox* FindListBox(HWND hwnd) {
    return reinterpret_cast<ListBox*>(GetWindowLongPtrW(hwnd, kDescriptorIndex));
}

int IndexArg(WPARAM wParam) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam));
}

void RegisterListBoxClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ListBoxProc;
    wc.cbWndExtra = sizeof(ListBox*);
    wc.hInstance = nullptr;  // a system class: found whatever instance creates the window
    wc.lpszClassName = u"LISTBOX";
    RegisterClassW(&wc);
}

}  // namespace gyrola::device
