// The player face as it must look: the committed reference picture of each skin's bare face,
// with the thumb and a pressed button drawn where the layout puts them; and a comparison of it
// with the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.h"
#include "core/resources.h"
#include "core/screen.h"
#include "gdi/bmp.h"
#include "player_resources.h"
#include "shell/app_state.h"
#include "shell/ids.h"
#include "skin/layout.h"
#include "support/reference_picture.h"
#include "win/windows.h"

namespace gyrola::test {

constexpr std::uint32_t MAGENTA = 0xFF00FF;

inline std::optional<device::Image> FindBitmap(std::span<const device::Resource> resources,
                                               std::u16string_view name) {
    for (const device::Resource& resource : resources) {
        if (resource.type == device::ResourceType::Bitmap && resource.name == name) {
            return device::DecodeBmp(resource.data);
        }
    }
    return std::nullopt;
}

// Copies the non-magenta pixels of `piece` to (x, y) of `face`.
inline void DrawPiece(device::Image& face, const device::Image& piece, int x, int y) {
    for (int row = 0; row < piece.height; ++row) {
        for (int col = 0; col < piece.width; ++col) {
            std::uint32_t pixel = piece.pixels[static_cast<size_t>(row) * piece.width + col];
            int fx = x + col;
            int fy = y + row;
            if (pixel == MAGENTA) continue;
            if (fx < 0 || fy < 0 || fx >= face.width || fy >= face.height) continue;
            face.pixels[static_cast<size_t>(fy) * face.width + fx] = pixel;
        }
    }
}

// The name of the reference picture of one skin's face without its thumb.
inline std::string BareFaceName(bool plastic) {
    return plastic ? "face_plastic" : "face_classic";
}

// The face of one skin with the thumb's top-left corner at `thumb` (none: no thumb): its
// reference picture, black when that is missing, with the thumb over it.
inline device::Image ReferenceFace(bool plastic, std::optional<POINT> thumb) {
    device::Image face =
        ReferencePicture(BareFaceName(plastic))
            .value_or(device::Image{FACE_WIDTH, FACE_HEIGHT,
                                    std::vector<std::uint32_t>(FACE_WIDTH * FACE_HEIGHT, 0)});
    if (!thumb) return face;
    std::u16string name(THUMB_PICTURE);
    if (plastic) name += u"P";
    if (auto piece = FindBitmap(PlayerResources(), name)) {
        DrawPiece(face, *piece, thumb->x, thumb->y);
    }
    return face;
}

// Screen rectangles of the visible LCD windows, which the face never overdraws.
inline std::vector<RECT> LcdWindowRects() {
    std::vector<RECT> rects;
    for (int id : {IDC_LIST, IDC_STATUS, IDC_SCROLL, IDC_TRACK, IDC_PLAY, IDC_ABOUT}) {
        HWND hwnd = GetDlgItem(g_app.hwndMain, id);
        RECT rect;
        if (hwnd && IsWindowVisible(hwnd) && GetWindowRect(hwnd, &rect)) rects.push_back(rect);
    }
    return rects;
}

// Empty when the screen shows `expected` at its top-left corner everywhere outside `exclude`;
// else the number of differing pixels and the first of them.
inline std::string CompareFace(const device::Screen& screen, const device::Image& expected,
                               const std::vector<RECT>& exclude) {
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            bool excluded = false;
            for (const RECT& rect : exclude) {
                if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
                    excluded = true;
                }
            }
            if (excluded) continue;
            std::uint32_t want = expected.pixels[static_cast<size_t>(y) * expected.width + x];
            std::uint32_t got = screen.At(x, y);
            if (want == got) continue;
            if (differing++ == 0) {
                first << std::hex << "first at (" << std::dec << x << ", " << y << "): screen 0x"
                      << std::hex << got << ", expected 0x" << want;
            }
        }
    }
    if (differing == 0) return {};
    return std::to_string(differing) + " pixels differ; " + first.str();
}

// The face as it must show now, with the thumb where it is and, when named, a pressed picture
// at `at` (of the current skin).
inline device::Image ExpectedFace(std::optional<std::u16string> pressed = {}, POINT at = {}) {
    bool plastic = g_app.skin == SKIN_PLASTIC;
    device::Image face = ReferenceFace(plastic, POINT{g_app.thumbX, g_app.thumbY});
    if (pressed) {
        std::optional<device::Image> piece =
            FindBitmap(PlayerResources(), *pressed + (plastic ? u"P" : u""));
        if (piece) DrawPiece(face, *piece, at.x, at.y);
    }
    return face;
}

// Empty when the screen shows `face` outside the visible LCD windows.
inline std::string FaceDiff(const device::Screen& screen, const device::Image& face) {
    return CompareFace(screen, face, LcdWindowRects());
}

}  // namespace gyrola::test
