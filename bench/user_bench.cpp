// The window system on the player's own layout (main window, list box, five panels): a
// posted message round trip, a context taken and released around a small fill (what every
// panel painter does), and showing and hiding a panel, beside the fill on its own.
#include <benchmark/benchmark.h>

#include "support/test_device.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

LRESULT CALLBACK Quiet(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT || msg == WM_ERASEBKGND) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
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
    auto make = [](DWORD style, int x, int y, int w, int h, HWND parent, int id) {
        return CreateWindowExW(0, u"Bench Window", u"Gyrola", style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr,
                               nullptr);
    };
    const HWND main = make(WS_VISIBLE, 0, 0, 240, 320, nullptr, 0);
    make(WS_CHILD | WS_VISIBLE, 29, 28, 173, 90, main, 6);
    make(WS_VISIBLE, 29, 8, 182, 20, main, 7);
    make(WS_VISIBLE | WS_BORDER, 202, 27, 9, 91, main, 8);
    make(0, 29, 28, 182, 60, main, 9);
    make(0, 29, 88, 182, 30, main, 10);
    make(0, 29, 28, 182, 90, main, 11);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return main;
}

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
    const RECT r{0, 0, 182, 30};
    FillRect(hdc, &r, brush);
}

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
