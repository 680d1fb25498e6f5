// Helpers for the gdi tests: a device without a display, memory contexts to draw into, and
// pixel readers.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/null_host.h"
#include "support/test_device.h"
#include "win/gdi.h"

namespace gyrola::test {

// A fresh 240x320 device per test.
class GdiTest : public ::testing::Test {
  protected:
    explicit GdiTest(const std::function<void(device::Options&)>& adjust = {})
        : device_(adjust, MakeNullHost) {}

    device::Device& device() { return device_.device(); }

    /// A memory context holding a new width x height bitmap filled with `fill`.
    static HDC BitmapDc(int width, int height, COLORREF fill = RGB(0, 0, 0)) {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateCompatibleBitmap(dc, width, height));
        Fill(dc, {0, 0, width, height}, fill);
        return dc;
    }

    /// Fills `rect` of `dc` with a solid colour.
    static void Fill(HDC dc, RECT rect, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }

    /// The screen pixel at (x, y) as a COLORREF.
    COLORREF ScreenAt(int x, int y) {
        const std::uint32_t p = device().screen.At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    /// The pixels of `rect` as rows of characters, one per pixel, named by `legend` ('?' for
    /// any other colour).
    static std::vector<std::string> Picture(HDC dc, RECT rect,
                                            const std::map<COLORREF, char>& legend) {
        std::vector<std::string> rows;
        for (int y = rect.top; y < rect.bottom; ++y) {
            std::string row;
            for (int x = rect.left; x < rect.right; ++x) {
                const auto it = legend.find(GetPixel(dc, x, y));
                row += it == legend.end() ? '?' : it->second;
            }
            rows.push_back(row);
        }
        return rows;
    }

    /// The same for the screen framebuffer itself.
    std::vector<std::string> ScreenPicture(RECT rect, const std::map<COLORREF, char>& legend) {
        std::vector<std::string> rows;
        for (int y = rect.top; y < rect.bottom; ++y) {
            std::string row;
            for (int x = rect.left; x < rect.right; ++x) {
                const auto it = legend.find(ScreenAt(x, y));
                row += it == legend.end() ? '?' : it->second;
            }
            rows.push_back(row);
        }
        return rows;
    }

  private:
    TestDevice device_;
};

inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);
inline constexpr COLORREF kInvalid = 0xFFFFFFFF;

// '.' black, '#' white, 'r' red, 'b' blue, 'm' magenta.
inline const std::map<COLORREF, char> kLegend{
    {kBlack, '.'}, {kWhite, '#'}, {kRed, 'r'}, {kBlue, 'b'}, {kMagenta, 'm'}};

}  // namespace gyrola::test
