// Measuring and drawing any UTF-16 text (the input's bytes in pairs, low byte first), as names
// and tags reach them: the measure is whole (the last partial width is the text's width, the
// fit lies within the text and within the width asked), and drawing touches no pixel outside
// the rectangle it is given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_device.h"
#include "win/gdi.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 40;
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr int kMaxExtent = 60;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Whether every pixel of the canvas outside `inside` is still paper.
bool UntouchedOutside(HDC dc, const RECT& inside) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool in =
                x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
            if (!in && GetPixel(dc, x, y) != kPaper) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gyrola::fuzz::Device();
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    const int count = static_cast<int>(text.size());

    LOGFONTW logfont{};
    logfont.lfHeight = 15;
    logfont.lfWeight = FW_BOLD;
    const HFONT font = CreateFontIndirectW(&logfont);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const RECT canvas{0, 0, kWidth, kHeight};
    const HBRUSH paper = CreateSolidBrush(kPaper);
    FillRect(dc, &canvas, paper);

    std::vector<int> partial(text.size());
    SIZE extent{};
    int fit = -1;
    if (!GetTextExtentExPointW(dc, text.data(), count, kMaxExtent, &fit, partial.data(), &extent)) {
        Fail("GetTextExtentExPointW failed");
    }
    if (fit < 0 || fit > count) Fail("fit outside the text");
    if (fit > 0 && partial[fit - 1] > kMaxExtent) Fail("fit past the width asked");
    if (count > 0 && partial.back() != extent.cx) Fail("partial widths do not add up to the width");
    if (extent.cy != 15) Fail("the line is not the font's cell");

    RECT box{20, 5, 140, 35};
    DrawTextW(dc, text.data(), count, &box, DT_CENTER | DT_VCENTER | DT_EXPANDTABS);
    if (!UntouchedOutside(dc, box)) Fail("DrawTextW drew outside its rectangle");
    FillRect(dc, &canvas, paper);
    const RECT clip{30, 12, 130, 27};
    ExtTextOutW(dc, 25, 10, ETO_CLIPPED, &clip, text.data(), static_cast<UINT>(count), nullptr);
    if (!UntouchedOutside(dc, clip)) Fail("ExtTextOutW drew outside its clip");

    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(paper);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    return 0;
}
