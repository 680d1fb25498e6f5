// The window system on the player's own layout (main window, list box, five panels): a
// posted message round trip, a context taken and released around a small fill (what every
// panel painter does), and showing and hiding a panel, beside the fill on its own.
#include <benchmark/benchmark.h>

#include "shell/ids.h"
#include "skin/layout.h"
#include "support/test_device.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Draws nothing, so that the figures hold the window system's cost and not a painter's. BeginPaint
// and EndPaint validate the window; without them WM_PAINT would keep coming and the draining loop
// in PlayerLayout would not end.
LRESULT CALLBACK Quiet(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT || msg == WM_ERASEBKGND) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        // Nonzero reports the background as erased; WM_PAINT gets 0, meaning handled.
        return msg == WM_ERASEBKGND;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The player's windows, painted once; returns the main window.
HWND PlayerLayout() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = u"Bench Window";
    RegisterClassW(&wc);
    // The id goes in the menu argument, as CreateWindowExW has no other place for it; the
    // benchmarks get their panels back by id through GetDlgItem.
    auto make = [](DWORD style, const RECT& r, HWND parent, int id) {
        return CreateWindowExW(
            0, u"Bench Window", u"Gyrola", style, r.left, r.top, RectWidth(r), RectHeight(r),
            parent, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    };
    const HWND main = make(WS_VISIBLE, {0, 0, FACE_WIDTH, FACE_HEIGHT}, nullptr, 0);
    make(WS_CHILD | WS_VISIBLE, LIST_PANEL, main, IDC_LIST);
    make(WS_VISIBLE, STATUS_PANEL, main, IDC_STATUS);
    make(WS_VISIBLE | WS_BORDER, SCROLL_PANEL, main, IDC_SCROLL);
    // These three start without WS_VISIBLE, so a benchmark that needs one has to show it first.
    make(0, TRACK_PANEL, main, IDC_TRACK);
    make(0, PLAY_PANEL, main, IDC_PLAY);
    make(0, ABOUT_PANEL, main, IDC_ABOUT);
    // Takes the messages left by creation, first paints included, so that they are not charged to
    // the timed loops.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return main;
}

// Quiet does not handle WM_APP + 1, so the round trip is post, peek, dispatch and DefWindowProcW.
// The queue was emptied by PlayerLayout, and each iteration removes what it posts.
void BM_PostedMessageRoundTrip(benchmark::State& state) {
    gyrola::test::TestDevice device;
    const HWND main = PlayerLayout();
    MSG msg;
    for (auto _ : state) {
        PostMessageW(main, WM_APP + 1, 0, 0);
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        benchmark::DoNotOptimize(DispatchMessageW(&msg));
    }
}
BENCHMARK(BM_PostedMessageRoundTrip);

void Fill(HDC hdc, HBRUSH brush) {
    const RECT r{0, 0, RectWidth(PLAY_PANEL), RectHeight(PLAY_PANEL)};
    FillRect(hdc, &r, brush);
}

// The baseline for BM_PanelGetDcFillRelease: the context is taken once, outside the timed loop, so
// the difference between the two figures is the cost of GetDC and ReleaseDC.
void BM_PanelFillOnly(benchmark::State& state) {
    gyrola::test::TestDevice device;
    const HWND main = PlayerLayout();
    const HWND play = GetDlgItem(main, 10);
    ShowWindow(GetDlgItem(main, 6), SW_HIDE);  // the now-playing arrangement
    ShowWindow(play, SW_SHOW);
    HBRUSH brush = CreateSolidBrush(RGB(90, 120, 150));
    HDC hdc = GetDC(play);
    for (auto _ : state) Fill(hdc, brush);
    ReleaseDC(play, hdc);
    DeleteObject(brush);
}
BENCHMARK(BM_PanelFillOnly);

void BM_PanelGetDcFillRelease(benchmark::State& state) {
    gyrola::test::TestDevice device;
    const HWND main = PlayerLayout();
    HDC held = GetDC(main);  // the player holds the main window's context throughout
    const HWND play = GetDlgItem(main, 10);
    ShowWindow(GetDlgItem(main, 6), SW_HIDE);
    ShowWindow(play, SW_SHOW);
    HBRUSH brush = CreateSolidBrush(RGB(90, 120, 150));
    for (auto _ : state) {
        HDC hdc = GetDC(play);
        Fill(hdc, brush);
        ReleaseDC(play, hdc);
    }
    DeleteObject(brush);
    ReleaseDC(main, held);
}
BENCHMARK(BM_PanelGetDcFillRelease);

// Each iteration makes four ShowWindow calls and ends as it began, list shown and track hidden, so
// that the next one does the same work. Draining the queue inside the loop counts the repaints
// these calls cause and keeps messages from piling up.
void BM_ShowAndHidePanel(benchmark::State& state) {
    gyrola::test::TestDevice device;
    const HWND main = PlayerLayout();
    HDC held = GetDC(main);
    const HWND list = GetDlgItem(main, 6);
    const HWND track = GetDlgItem(main, 9);
    MSG msg;
    for (auto _ : state) {
        ShowWindow(list, SW_HIDE);
        ShowWindow(track, SW_SHOW);
        ShowWindow(track, SW_HIDE);
        ShowWindow(list, SW_SHOW);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    ReleaseDC(main, held);
}
BENCHMARK(BM_ShowAndHidePanel);

}  // namespace
