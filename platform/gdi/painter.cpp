/*
 * Writes fills, copies, lines, glyph coverage and premultiplied pictures into a target's pixels.
 * Callers pass context coordinates; each primitive narrows its area where it can and hands it to
 * PaintClipped, whose callback receives pieces already in surface coordinates. The callbacks
 * therefore index target rows directly, and need the origin only to find the matching source
 * position. Nothing is kept between calls, and pixel values are in surface order, so a COLORREF
 * has to go through SwapRedBlue first.
 */
#include "gdi/painter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace gyrola::device {

namespace {

// Lines whose end points lie further out than this are not drawn: it keeps the arithmetic of
// the line stepper inside 64 bits. The handheld's own coordinate space is far smaller.
constexpr LONG kMaxLineCoordinate = 1 << 26;

// Adding 127 rounds the division to the nearest value: 255 over 0 at coverage 128 gives (32640 +
// 127) / 255 = 128. Coverage 0 returns bg exactly and 255 returns fg.
std::uint32_t BlendChannel(std::uint32_t fg, std::uint32_t bg, std::uint32_t coverage) {
    return (fg * coverage + bg * (255 - coverage) + 127) / 255;
}

std::uint32_t Blend(std::uint32_t fg, std::uint32_t bg, std::uint32_t coverage) {
    return (BlendChannel((fg >> 16) & 0xFF, (bg >> 16) & 0xFF, coverage) << 16) |
           (BlendChannel((fg >> 8) & 0xFF, (bg >> 8) & 0xFF, coverage) << 8) |
           BlendChannel(fg & 0xFF, bg & 0xFF, coverage);
}

// The bounding box of the clip list, in context coordinates.
RECT ClipBounds(const Target& target) {
    // The empty start box is replaced by the first rectangle rather than merged with it, otherwise
    // the surface's (0, 0) would always be part of the bounds. An empty clip list gives an empty
    // box.
    RECT box{0, 0, 0, 0};
    for (const RECT& r : target.clip) {
        box = IsEmpty(box) ? r
                           : RECT{std::min(box.left, r.left), std::min(box.top, r.top),
                                  std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
    }
    return Offset(box, -target.origin.x, -target.origin.y);
}

// A premultiplied pixel over an opaque one.
std::uint32_t Over(std::uint32_t top, std::uint32_t bottom) {
    // The top channels already carry their alpha, so only the bottom is scaled: 0x80800000 over
    // 0x000000FF keeps 127 parts of blue and gives 0x0080007F. The cap at 255 stops a channel
    // larger than its alpha allows from spilling into the next one.
    const std::uint32_t keep = 255 - (top >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel =
            ((top >> shift) & 0xFF) + (((bottom >> shift) & 0xFF) * keep + 127) / 255;
        out |= std::min<std::uint32_t>(channel, 255) << shift;
    }
    return out;
}

}  // namespace

bool IsVisible(const Target& target, int x, int y) {
    // The sums are plain LONG additions, so callers clamp x and y first, as VisiblePixel does.
    const LONG sx = x + target.origin.x;
    const LONG sy = y + target.origin.y;
    for (const RECT& r : target.clip) {
        if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) return true;
    }
    return false;
}

void FillPixels(const Target& target, const RECT& logical, std::uint32_t pixel) {
    PaintClipped(target, logical, [&](const RECT& piece) {
        for (LONG y = piece.top; y < piece.bottom; ++y) {
            std::fill(target.Row(y) + piece.left, target.Row(y) + piece.right, pixel);
        }
    });
}

void CopyPixels(const Target& target, const RECT& dstLogical, PixelView source, POINT srcPoint) {
    const LONG width = dstLogical.right - dstLogical.left;
    const LONG height = dstLogical.bottom - dstLogical.top;
    if (width <= 0 || height <= 0) return;
    // Clip the source end first: only the part whose source lies inside the surface is drawn.
    const RECT srcRect = Intersect(
        {srcPoint.x, srcPoint.y, srcPoint.x + width, srcPoint.y + height}, source.Bounds());
    if (IsEmpty(srcRect)) return;
    // What was cut from the source is cut from the destination too: with source x -2, width 5 and
    // destination x 10, source columns 0 to 2 land on 12 to 14.
    const RECT dst = Offset(srcRect, dstLogical.left - srcPoint.x, dstLogical.top - srcPoint.y);

    // From a destination surface point to its source point.
    LONG shiftX = srcPoint.x - (dstLogical.left + target.origin.x);
    LONG shiftY = srcPoint.y - (dstLogical.top + target.origin.y);
    std::vector<std::uint32_t> scratch;
    // Both rectangles must be in surface coordinates for this test, hence ToSurface. Without the
    // snapshot, rows written early would be read again as source further down.
    if (source.pixels == target.pixels && !IsEmpty(Intersect(srcRect, target.ToSurface(dst)))) {
        // Overlapping copy within one surface: read from a snapshot of the source.
        const LONG w = srcRect.right - srcRect.left;
        const LONG h = srcRect.bottom - srcRect.top;
        scratch.resize(static_cast<std::size_t>(w) * h);
        for (LONG y = 0; y < h; ++y) {
            std::memcpy(scratch.data() + static_cast<std::size_t>(y) * w,
                        source.Row(srcRect.top + y) + srcRect.left, sizeof(std::uint32_t) * w);
        }
        source = {scratch.data(), w, h};
        // The snapshot starts at the source rectangle's corner instead of the surface's, so the
        // shifts move by that corner.
        shiftX -= srcRect.left;
        shiftY -= srcRect.top;
    }
    PaintClipped(target, dst, [&](const RECT& piece) {
        const std::size_t bytes = sizeof(std::uint32_t) * (piece.right - piece.left);
        for (LONG y = piece.top; y < piece.bottom; ++y) {
            std::memcpy(target.Row(y) + piece.left, source.Row(y + shiftY) + piece.left + shiftX,
                        bytes);
        }
    });
}

// The key is compared with the whole 32-bit pixel, so it has to be in surface order, not a
// COLORREF.
void CopyKeyedPixels(const Target& target, const RECT& dstLogical, PixelView source,
                     const RECT& srcRect, std::uint32_t key) {
    const LONG dstW = dstLogical.right - dstLogical.left;
    const LONG dstH = dstLogical.bottom - dstLogical.top;
    const LONG srcW = srcRect.right - srcRect.left;
    const LONG srcH = srcRect.bottom - srcRect.top;
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return;

    if (dstW == srcW && dstH == srcH) {
        // At equal sizes the source can be clipped once up front, so the inner loop needs no
        // bounds test.
        const RECT inside = Intersect(srcRect, source.Bounds());
        if (IsEmpty(inside)) return;
        const RECT dst =
            Offset(inside, dstLogical.left - srcRect.left, dstLogical.top - srcRect.top);
        const LONG shiftX = srcRect.left - (dstLogical.left + target.origin.x);
        const LONG shiftY = srcRect.top - (dstLogical.top + target.origin.y);
        PaintClipped(target, dst, [&](const RECT& piece) {
            for (LONG y = piece.top; y < piece.bottom; ++y) {
                std::uint32_t* out = target.Row(y);
                // The row pointer is shifted so that one x, the destination's, indexes both rows.
                const std::uint32_t* in = source.Row(y + shiftY) + shiftX;
                // A select rather than a branch, so that the loop vectorises.
                for (LONG x = piece.left; x < piece.right; ++x) {
                    out[x] = in[x] != key ? in[x] : out[x];
                }
            }
        });
        return;
    }

    // Stretched: each destination pixel takes the source pixel its position maps onto.
    const LONG left = dstLogical.left + target.origin.x;
    const LONG top = dstLogical.top + target.origin.y;
    PaintClipped(target, dstLogical, [&](const RECT& piece) {
        for (LONG y = piece.top; y < piece.bottom; ++y) {
            // Positions count from the unclipped destination corner, so clipping does not change
            // which source row is picked. Stretching 2 rows to 5 takes rows 0, 0, 0, 1, 1. The
            // product is formed in 64 bits because two LONG sizes can overflow 32.
            const LONG sy = srcRect.top + static_cast<LONG>(std::int64_t{y - top} * srcH / dstH);
            // The source rectangle was not clipped on this path, as that would change the scale,
            // so rows and columns outside the surface are skipped one by one.
            if (sy < 0 || sy >= source.height) continue;
            std::uint32_t* out = target.Row(y);
            const std::uint32_t* in = source.Row(sy);
            for (LONG x = piece.left; x < piece.right; ++x) {
                const LONG sx =
                    srcRect.left + static_cast<LONG>(std::int64_t{x - left} * srcW / dstW);
                if (sx < 0 || sx >= source.width || in[sx] == key) continue;
                out[x] = in[sx];
            }
        }
    });
}

void DrawLinePixels(const Target& target, POINT from, POINT to, std::uint32_t pixel) {
    for (const LONG v : {from.x, from.y, to.x, to.y}) {
        if (v > kMaxLineCoordinate || v < -kMaxLineCoordinate) return;
    }
    const std::int64_t adx = std::llabs(std::int64_t{to.x} - from.x);
    const std::int64_t ady = std::llabs(std::int64_t{to.y} - from.y);
    const int sx = to.x < from.x ? -1 : 1;
    const int sy = to.y < from.y ? -1 : 1;
    const bool xMajor = adx >= ady;
    const std::int64_t steps = xMajor ? adx : ady;  // `to` itself is step `steps`, excluded
    // A line without length draws nothing, and leaving here also avoids dividing by zero below.
    if (steps == 0) return;

    // Step k lies at k along the major axis and at k * minor / major, rounded to the nearest
    // (halves away from `from`), along the minor axis. Only steps whose major coordinate can
    // reach the clip are walked, so a line reaching far off the surface costs nothing extra.
    const RECT box = ClipBounds(target);
    if (IsEmpty(box)) return;
    const LONG majorFrom = xMajor ? from.x : from.y;
    const int majorSign = xMajor ? sx : sy;
    const LONG lo = xMajor ? box.left : box.top;
    // Right and bottom edges are exclusive, so the last reachable coordinate is one less.
    const LONG hi = (xMajor ? box.right : box.bottom) - 1;
    // Solves from + sign * k for the clip edges; walking backwards, the high edge is met first. A
    // line going right from x = -100 into a clip starting at 0 begins at k = 100.
    std::int64_t kFirst = majorSign > 0 ? lo - majorFrom : majorFrom - hi;
    std::int64_t kLast = majorSign > 0 ? hi - majorFrom : majorFrom - lo;
    kFirst = std::max<std::int64_t>(kFirst, 0);
    kLast = std::min<std::int64_t>(kLast, steps - 1);
    const std::int64_t minor = xMajor ? ady : adx;
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        // From (0, 0) to (4, 2), m is 0, 1, 1, 2 for k = 0 to 3, which draws (0, 0), (1, 1), (2,
        // 1) and (3, 2). Since k is absolute, a clipped line hits the same pixels as the full one.
        const std::int64_t m = (2 * k * minor + steps) / (2 * steps);
        const LONG x = static_cast<LONG>(xMajor ? from.x + sx * k : from.x + sx * m);
        const LONG y = static_cast<LONG>(xMajor ? from.y + sy * m : from.y + sy * k);
        // Only the major axis was limited above; PaintClipped drops the steps that miss the clip
        // along the minor axis or fall between its rectangles.
        PaintClipped(target, {x, y, x + 1, y + 1},
                     [&](const RECT& piece) { target.Row(piece.top)[piece.left] = pixel; });
    }
}

void BlendCoverage(const Target& target, POINT at, std::span<const std::uint8_t> coverage,
                   int coverageWidth, int coverageHeight, const RECT& limit, std::uint32_t color) {
    const RECT glyph{at.x, at.y, at.x + coverageWidth, at.y + coverageHeight};
    const RECT area = Intersect(glyph, limit);
    if (IsEmpty(area)) return;
    const LONG left = at.x + target.origin.x;
    const LONG top = at.y + target.origin.y;
    PaintClipped(target, area, [&](const RECT& piece) {
        for (LONG y = piece.top; y < piece.bottom; ++y) {
            // Rows and columns are counted from the glyph's own corner, not from the clipped
            // piece, so a partly hidden glyph keeps its shape. The span must hold coverageWidth *
            // coverageHeight bytes.
            const std::uint8_t* in =
                coverage.data() + static_cast<std::size_t>(y - top) * coverageWidth;
            std::uint32_t* out = target.Row(y);
            for (LONG x = piece.left; x < piece.right; ++x) {
                const std::uint32_t a = in[x - left];
                // Full coverage stores the colour without arithmetic and zero leaves the pixel
                // alone; both match what Blend would give.
                if (a == 255) {
                    out[x] = color;
                } else if (a != 0) {
                    out[x] = Blend(color, out[x], a);
                }
            }
        }
    });
}

void BlendColours(const Target& target, POINT at, std::span<const std::uint32_t> picture,
                  int pictureWidth, int pictureHeight, const RECT& limit) {
    const RECT area = Intersect({at.x, at.y, at.x + pictureWidth, at.y + pictureHeight}, limit);
    if (IsEmpty(area)) return;
    const LONG left = at.x + target.origin.x;
    const LONG top = at.y + target.origin.y;
    PaintClipped(target, area, [&](const RECT& piece) {
        for (LONG y = piece.top; y < piece.bottom; ++y) {
            const std::uint32_t* in =
                picture.data() + static_cast<std::size_t>(y - top) * pictureWidth;
            std::uint32_t* out = target.Row(y);
            for (LONG x = piece.left; x < piece.right; ++x) {
                const std::uint32_t p = in[x - left];
                // Opaque pixels lose their alpha byte, because surface pixels keep the top byte
                // zero. Only an all-zero pixel is skipped; one with zero alpha but some colour
                // still goes through Over, which adds it to the target.
                if (p >> 24 == 255) {
                    out[x] = p & 0xFFFFFF;
                } else if (p != 0) {
                    out[x] = Over(p, out[x]);
                }
            }
        }
    });
}

}  // namespace gyrola::device
