// The player face as the layout says it must look, built straight from the resource bitmaps,
// and a comparison of it with the screen.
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

// Copies the non-magenta pixels of `piece` to (x, y) of `face` (`keyed`), or all of them.
inline void DrawPiece(device::Image& face, const device::Image& piece, int x, int y, bool keyed) {
    for (int row = 0; row < piece.height; ++row) {
        for (int col = 0; col < piece.width; ++col) {
            std::uint32_t pixel = piece.pixels[static_cast<size_t>(row) * piece.width + col];
            int fx = x + col;
            int fy = y + row;
            if (keyed && pixel == MAGENTA) continue;
            if (fx < 0 || fy < 0 || fx >= face.width || fy >= face.height) continue;
            face.pixels[static_cast<size_t>(fy) * face.width + fx] = pixel;
        }
    }
}

// The face of one skin with the thumb's top-left corner at `thumb` (none: no thumb), back to
// front. A bitmap missing from `resources` is left out.
inline device::Image ReferenceFace(std::span<const device::Resource> resources, bool plastic,
                                   std::optional<POINT> thumb) {
    const FacePiece pieces[] = {
        BACKGROUND_PIECE,
        {BACK_BUTTON.picture, BACK_BUTTON.at},
        {MENU_BUTTON.picture, MENU_BUTTON.at},
        {PLAY_PAUSE_BUTTON.picture, PLAY_PAUSE_BUTTON.at},
        {FORWARD_BUTTON.picture, FORWARD_BUTTON.at},
        {THUMB_PICTURE, {}},
        BORDER_PIECE,
    };
    device::Image face{FACE_WIDTH, FACE_HEIGHT,
                       std::vector<std::uint32_t>(FACE_WIDTH * FACE_HEIGHT, 0)};
    for (const FacePiece& piece : pieces) {
        std::u16string_view pieceName = piece.name;
        bool isThumb = pieceName == THUMB_PICTURE;
        if (isThumb && !thumb) continue;
        std::u16string name(pieceName);
        if (plastic) name += u"P";
        std::optional<device::Image> image = FindBitmap(resources, name);
        if (!image) continue;
        POINT at = isThumb ? *thumb : piece.at;
        DrawPiece(face, *image, at.x, at.y, pieceName != BACKGROUND_PIECE.name);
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
    device::Image face =
        ReferenceFace(PlayerResources(), plastic, POINT{g_app.thumbX, g_app.thumbY});
    if (pressed) {
        std::optional<device::Image> piece =
            FindBitmap(PlayerResources(), *pressed + (plastic ? u"P" : u""));
        if (piece) DrawPiece(face, *piece, at.x, at.y, true);
    }
    return face;
}

// Empty when the screen shows `face` outside the visible LCD windows.
inline std::string FaceDiff(const device::Screen& screen, const device::Image& face) {
    return CompareFace(screen, face, LcdWindowRects());
}

}  // namespace gyrola::test
