// Drawing costs beside the plain memory copy of the same bytes: the face's full-screen copy to
// the screen, a keyed copy of one 95x55 corner piece, and measuring a 60-character text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi/screen_dc.h"
#include "platform/null_host.h"
#include "skin/layout.h"
#include "support/test_device.h"
#include "win/gdi.h"

namespace {

using gyrola::test::MakeNullHost;
using gyrola::test::TestDevice;

constexpr int kPieceW = 95;
constexpr int kPieceH = 55;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Selects a bitmap of the given size into a new DC, so the blits have pixels to read or write. The
// caller gets only the DC back.
HDC MemoryDc(int width, int height) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateCompatibleBitmap(dc, width, height));
    return dc;
}

// Both buffers are filled before the loop starts, so allocation and first touches of their pages
// stay out of the timing.
void MemcpyOf(benchmark::State& state, std::size_t bytes) {
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        // Makes the compiler assume that the copied bytes are read, or it could drop the copy as
        // dead work.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_BitBltFullScreen(benchmark::State& state) {
    TestDevice device({}, MakeNullHost);
    HDC screen = gyrola::device::CreateScreenDC({0, 0}, {{0, 0, FACE_WIDTH, FACE_HEIGHT}});
    HDC back = MemoryDc(FACE_WIDTH, FACE_HEIGHT);
    for (auto _ : state) {
        BitBlt(screen, 0, 0, FACE_WIDTH, FACE_HEIGHT, back, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    // Counts 4 bytes a pixel, the same product that BM_MemcpyFullScreen copies, so the two rates
    // compare directly.
    state.SetBytesProcessed(state.iterations() * FACE_WIDTH * FACE_HEIGHT * 4);
}
BENCHMARK(BM_BitBltFullScreen);

void BM_MemcpyFullScreen(benchmark::State& state) {
    // Widening the first factor makes the whole product std::size_t.
    MemcpyOf(state, std::size_t{FACE_WIDTH} * FACE_HEIGHT * 4);
}
BENCHMARK(BM_MemcpyFullScreen);

void BM_TransparentImage95x55(benchmark::State& state) {
    TestDevice device({}, MakeNullHost);
    HDC back = MemoryDc(FACE_WIDTH, FACE_HEIGHT);
    // A corner piece: opaque in its outer corner, magenta where the wheel shows through.
    HDC piece = MemoryDc(kPieceW, kPieceH);
    for (int y = 0; y < kPieceH; ++y) {
        for (int x = 0; x < kPieceW; ++x) {
            const int dx = kPieceW - x;
            const int dy = kPieceH - y;
            // Magenta fills the quarter disc of radius 70 about the lower right corner. In the top
            // row dy is 55, so x = 52 (dx 43, 1849 + 3025 = 4874 < 4900) is magenta and x = 51 (dx
            // 44, 4961) is not. The opaque colours have blue fixed at 90, so none of them equals
            // the key.
            SetPixel(piece, x, y, dx * dx + dy * dy < 70 * 70 ? kMagenta : RGB(x, y, 90));
        }
    }
    for (auto _ : state) {
        TransparentImage(back, BACK_BUTTON.at.x, BACK_BUTTON.at.y, kPieceW, kPieceH, piece, 0, 0,
                         kPieceW, kPieceH, kMagenta);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPieceW * kPieceH * 4);
}
BENCHMARK(BM_TransparentImage95x55);

void BM_Memcpy95x55(benchmark::State& state) {
    MemcpyOf(state, std::size_t{kPieceW} * kPieceH * 4);
}
BENCHMARK(BM_Memcpy95x55);

void BM_GetTextExtentExPoint60Chars(benchmark::State& state) {
    TestDevice device({}, MakeNullHost);
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = 15;
    lf.lfWeight = FW_BOLD;
    SelectObject(dc, CreateFontIndirectW(&lf));
    const std::u16string text = u"The Quiet Hours - Blue Meridian Sessions - Track 12 (Live).mp3";
    // The text has 62 characters; the cut leaves exactly the 60 that the calls below pass as their
    // count.
    const std::u16string sixty = text.substr(0, 60);
    std::vector<int> partial(sixty.size());
    SIZE size{};
    int fit = 0;
    GetTextExtentExPointW(dc, sixty.data(), 60, 132, &fit, partial.data(), &size);  // warm
    for (auto _ : state) {
        GetTextExtentExPointW(dc, sixty.data(), 60, 132, &fit, partial.data(), &size);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(fit);
    }
    // Counts characters, not calls, so the rate shown is characters per second.
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_GetTextExtentExPoint60Chars);

}  // namespace
