#include "user/message_box_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "user/user_state.h"
#include "win/gdi.h"

namespace gyrola::device {

namespace {

constexpr LPCWSTR kClassName = u"#32770";  // Win32's class of dialog and message boxes
constexpr int kDescriptorIndex = 0;        // where the descriptor lives in the window bytes

constexpr int kMargin = 10;       // at least this between the box and the screen's edges
constexpr int kMaxWidth = 280;    // the widest box, on a large screen
constexpr int kPad = 8;           // around the text and the button, inside the box
constexpr int kButtonWidth = 64;  // the OK button
constexpr int kFontHeight = 14;
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kCaption = RGB(0, 0, 128);
constexpr COLORREF kButton = RGB(212, 208, 200);

// A box's state, kept in its window bytes; it lives on the stack of RunMessageBox.
struct MessageBox {
    std::u16string caption;
    std::vector<std::u16string> lines;  // the text broken to the box's width
    int lineHeight = 0;
    RECT captionBar{};      // client coordinates
    RECT textArea{};        // the first line's top left; one lineHeight a line
    RECT button{};          // the OK button
    bool tracking = false;  // the pen went down on OK and has not lifted
    bool pressed = false;   // ... and is over it now
    bool closed = false;    // answered: the loop ends
};

MessageBox* Descriptor(HWND hwnd) {
    return reinterpret_cast<MessageBox*>(GetWindowLongPtrW(hwnd, kDescriptorIndex));
}

HFONT MakeFont(bool bold) {
    LOGFONTW font{};
    font.lfHeight = kFontHeight;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    const std::u16string_view face = u"System";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return CreateFontIndirectW(&font);
}

// The text in lines no wider than `width`: broken at its line breaks, and at the last space
// that fits (or, in a word too long for a line, where the line is full).
std::vector<std::u16string> BreakLines(HDC hdc, std::u16string_view text, int width) {
    std::vector<std::u16string> lines;
    while (true) {
        const std::size_t end = text.find(u'\n');
        std::u16string_view rest = text.substr(0, end);
        if (!rest.empty() && rest.back() == u'\r') rest.remove_suffix(1);
        do {
            int fit = 0;
            SIZE size{};
            GetTextExtentExPointW(hdc, rest.data(), static_cast<int>(rest.size()), width, &fit,
                                  nullptr, &size);
            std::size_t cut = rest.size();
            if (static_cast<std::size_t>(fit) < rest.size()) {
                const std::size_t space = rest.rfind(u' ', static_cast<std::size_t>(fit));
                cut = space != rest.npos && space > 0
                          ? space
                          : std::max<std::size_t>(static_cast<std::size_t>(fit), 1);
            }
            lines.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
            while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
        } while (!rest.empty());
        if (end == text.npos) return lines;
        text.remove_prefix(end + 1);
    }
}

// Breaks the text and places the box in the middle of the screen; returns its rectangle.
RECT Layout(MessageBox& box, std::u16string_view text, int screenWidth, int screenHeight) {
    const int width = std::max(std::min(screenWidth - 2 * kMargin, kMaxWidth), 4 * kPad);
    HDC screen = GetDC(nullptr);
    HFONT font = MakeFont(false);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    box.lineHeight = std::max<int>(metrics.tmHeight, 1);
    box.lines = BreakLines(screen, text, width - 2 - 2 * kPad);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);

    const int captionHeight = box.lineHeight + 6;
    const int buttonHeight = box.lineHeight + 8;
    const int frame = 2 + captionHeight + 3 * kPad + buttonHeight;
    // A text too long for the screen shows the lines that fit.
    const int room = std::max((screenHeight - 2 * kMargin - frame) / box.lineHeight, 1);
    if (static_cast<int>(box.lines.size()) > room) box.lines.resize(static_cast<std::size_t>(room));
    const int textHeight = static_cast<int>(box.lines.size()) * box.lineHeight;
    const int height = frame + textHeight;

    box.captionBar = {1, 1, width - 1, 1 + captionHeight};
    box.textArea = {1 + kPad, box.captionBar.bottom + kPad, width - 1 - kPad,
                    box.captionBar.bottom + kPad + textHeight};
    const int buttonLeft = (width - kButtonWidth) / 2;
    box.button = {buttonLeft, box.textArea.bottom + kPad, buttonLeft + kButtonWidth,
                  box.textArea.bottom + kPad + buttonHeight};
    const int x = (screenWidth - width) / 2;
    const int y = std::max((screenHeight - height) / 2, 0);
    return {x, y, x + width, y + height};
}

void Fill(HDC hdc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

// A one-pixel outline just inside `rect`.
void Outline(HDC hdc, const RECT& rect, COLORREF color) {
    Fill(hdc, {rect.left, rect.top, rect.right, rect.top + 1}, color);
    Fill(hdc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    Fill(hdc, {rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    Fill(hdc, {rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void Paint(HWND hwnd, const MessageBox& box) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    Fill(hdc, client, kPaper);
    Outline(hdc, client, kInk);
    Fill(hdc, box.captionBar, kCaption);
    SetBkMode(hdc, TRANSPARENT);

    HFONT bold = MakeFont(true);
    HGDIOBJ old = SelectObject(hdc, bold);
    SetTextColor(hdc, kPaper);
    RECT caption = box.captionBar;
    caption.left += kPad;
    DrawTextW(hdc, box.caption.c_str(), -1, &caption,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    HFONT normal = MakeFont(false);
    SelectObject(hdc, normal);
    SetTextColor(hdc, kInk);
    RECT line = box.textArea;
    for (const std::u16string& text : box.lines) {
        line.bottom = line.top + box.lineHeight;
        DrawTextW(hdc, text.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        line.top = line.bottom;
    }

    // The button shows pressed (inverted) while the pen holds it.
    Fill(hdc, box.button, box.pressed ? kInk : kButton);
    Outline(hdc, box.button, kInk);
    SetTextColor(hdc, box.pressed ? kPaper : kInk);
    RECT label = box.button;
    DrawTextW(hdc, u"OK", -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    SelectObject(hdc, old);
    DeleteObject(normal);
    DeleteObject(bold);
    EndPaint(hwnd, &ps);
}

POINT ClientPoint(LPARAM lParam) {
    return {static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
            static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

void ShowPressed(HWND hwnd, MessageBox& box, bool pressed) {
    if (box.pressed == pressed) return;
    box.pressed = pressed;
    InvalidateRect(hwnd, &box.button, FALSE);
}

LRESULT CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, kDescriptorIndex,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return TRUE;
    }
    MessageBox* box = Descriptor(hwnd);
    if (!box) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_PAINT:
            Paint(hwnd, *box);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers it all
        case WM_LBUTTONDOWN:
            box->tracking = PtInRect(&box->button, ClientPoint(lParam));
            ShowPressed(hwnd, *box, box->tracking);
            return 0;
        case WM_MOUSEMOVE:
            if (box->tracking) ShowPressed(hwnd, *box, PtInRect(&box->button, ClientPoint(lParam)));
            return 0;
        case WM_LBUTTONUP:
            // OK counts where the pen lifts over it, as a button does.
            if (box->tracking && PtInRect(&box->button, ClientPoint(lParam))) box->closed = true;
            box->tracking = false;
            ShowPressed(hwnd, *box, false);
            return 0;
        case WM_KEYDOWN:
            // Return answers it, as does going back: Escape, or the device's MENU key, which the
            // desktop's Escape and Backspace are.
            if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_LEFT) box->closed = true;
            return 0;
        case WM_CLOSE:
            box->closed = true;
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void RegisterOnce(UserState& user) {
    for (const auto& cls : user.classes) {
        if (cls->name == kClassName) return;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = MessageBoxProc;
    wc.cbWndExtra = sizeof(MessageBox*);
    wc.hInstance = nullptr;  // a system class: found whatever instance asks
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
}

}  // namespace

int RunMessageBox(std::u16string_view caption, std::u16string_view text) {
    UserState& user = User();
    RegisterOnce(user);
    MessageBox box;
    box.caption = caption;
    const Screen& screen = user.device.screen;
    const RECT place = Layout(box, text, screen.width, screen.height);

    // Modal: the program's windows take no input until the box is answered.
    const HWND focus = GetFocus();
    std::vector<HWND> disabled;
    for (HWND top : std::vector<HWND>(user.windows.TopLevel())) {
        if (IsWindowEnabled(top)) {
            EnableWindow(top, FALSE);
            disabled.push_back(top);
        }
    }
    const HWND hwnd = CreateWindowExW(0, kClassName, box.caption.c_str(), WS_POPUP | WS_VISIBLE,
                                      place.left, place.top, place.right - place.left,
                                      place.bottom - place.top, nullptr, nullptr, nullptr, &box);
    int result = 0;
    if (hwnd) {
        SetFocus(hwnd);
        MSG msg{};
        while (!box.closed && IsWindow(hwnd)) {
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
                // The program is ending: the loop that called sees the quit too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        result = IDOK;
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    for (HWND top : disabled) {
        if (IsWindow(top)) EnableWindow(top, TRUE);
    }
    if (IsWindow(focus)) SetFocus(focus);
    return result;
}

}  // namespace gyrola::device
