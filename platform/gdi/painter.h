// The painter under every drawing call: a device context resolved to a pixel surface, an
// origin and a clip list, and the primitives that write through one clipping path.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "core/rect_math.h"
#include "core/screen.h"
#include "win/types.h"

namespace gyrola::device {

/// COLORREF (0x00BBGGRR) to a surface pixel (0x00RRGGBB) and back: the same byte swap.
constexpr std::uint32_t SwapRedBlue(std::uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

/// Coordinates given to the drawing calls are held to +-2^28, so that sums of a few of them
/// never overflow; nothing the handheld draws comes near.
constexpr LONG kCoordinateLimit = 1 << 28;
constexpr LONG ClampCoordinate(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, -kCoordinateLimit, kCoordinateLimit));
}
/// The rectangle at (x, y) of the given size, clamped.
constexpr RECT RectFromSize(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    return {ClampCoordinate(x), ClampCoordinate(y), ClampCoordinate(x + w), ClampCoordinate(y + h)};
}
constexpr RECT ClampRect(const RECT& r) {
    return {ClampCoordinate(r.left), ClampCoordinate(r.top), ClampCoordinate(r.right),
            ClampCoordinate(r.bottom)};
}

constexpr RECT Offset(const RECT& r, LONG dx, LONG dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

/// Pixels to read: a bitmap or the framebuffer.
struct PixelView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;  // pitch == width
    int height = 0;

    const std::uint32_t* Row(int y) const { return pixels + static_cast<std::size_t>(y) * width; }
    RECT Bounds() const { return {0, 0, width, height}; }
};

/// A device context resolved for drawing.
struct Target {
    std::uint32_t* pixels = nullptr;
    int width = 0;  // pitch == width
    int height = 0;
    POINT origin{0, 0};          // surface position of the context's (0, 0)
    std::span<const RECT> clip;  // disjoint, in surface coordinates, inside the surface
    Screen* screen = nullptr;    // the framebuffer, touched whenever it changes

    std::uint32_t* Row(int y) const { return pixels + static_cast<std::size_t>(y) * width; }
    PixelView View() const { return {pixels, width, height}; }
    /// The context rectangle `r` in surface coordinates.
    RECT ToSurface(const RECT& r) const { return Offset(r, origin.x, origin.y); }
};

/// Calls `work(piece)` for each part of `logical` (context coordinates) that lies inside the
/// clip, in surface coordinates. Every primitive writes through here, so the framebuffer is
/// touched exactly when something was drawn on it. Returns whether anything was visible.
template <typename Work>
bool PaintClipped(const Target& target, const RECT& logical, Work work) {
    const RECT wanted = target.ToSurface(logical);
    if (IsEmpty(wanted)) return false;
    bool any = false;
    for (const RECT& clip : target.clip) {
        const RECT piece = Intersect(wanted, clip);
        if (IsEmpty(piece)) continue;
        work(piece);
        any = true;
    }
    if (any && target.screen) target.screen->Touch();
    return any;
}

/// Whether the context point (x, y) lies inside the clip.
bool IsVisible(const Target& target, int x, int y);

/// Fills `logical` with one pixel value.
void FillPixels(const Target& target, const RECT& logical, std::uint32_t pixel);

/// Copies the source rectangle at `srcPoint` (source surface coordinates) to `dstLogical`,
/// clipped at both ends; safe when source and destination overlap in one surface.
void CopyPixels(const Target& target, const RECT& dstLogical, PixelView source, POINT srcPoint);

/// Copies `srcRect` of `source` to `dstLogical`, skipping pixels equal to `key`; stretches
/// with the nearest source pixel when the sizes differ. Source pixels outside `source` are
/// skipped.
void CopyKeyedPixels(const Target& target, const RECT& dstLogical, PixelView source,
                     const RECT& srcRect, std::uint32_t key);

/// Draws a one-pixel line from `from` to `to` (context coordinates), `to` excluded.
void DrawLinePixels(const Target& target, POINT from, POINT to, std::uint32_t pixel);

/// Blends `color` over the target with per-pixel coverage (0 = none, 255 = full), the
/// coverage bitmap placed with its top-left at the context point `at` and drawn only inside
/// `limit` (context coordinates).
void BlendCoverage(const Target& target, POINT at, std::span<const std::uint8_t> coverage,
                   int coverageWidth, int coverageHeight, const RECT& limit, std::uint32_t color);

/// Lays a picture of premultiplied 0xAARRGGBB pixels over the target, its top-left at the
/// context point `at`, drawn only inside `limit` (context coordinates).
void BlendColours(const Target& target, POINT at, std::span<const std::uint32_t> picture,
                  int pictureWidth, int pictureHeight, const RECT& limit);

}  // namespace gyrola::device
