// Sets of pixels as non-overlapping rectangles: window update regions and the clip of a
// window's context. A handful of overlapping windows keeps them a few rectangles long.
#pragma once

#include <vector>

#include "core/rect_math.h"
#include "win/types.h"

namespace gyrola::device {

/// The common part of two rectangles; all zeros when they do not meet, as IntersectRect.
RECT CommonRect(const RECT& a, const RECT& b);

class Region {
  public:
    Region() = default;
    explicit Region(const RECT& r);

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    /// The smallest rectangle holding the region; empty when the region is.
    RECT Bounds() const;

    /// Adds pixels. A region fragmented past a few dozen rectangles becomes its bounding
    /// rectangle, so an update region may grow past what was added but never loses a pixel.
    void Add(const RECT& r);
    void Add(const Region& other);
    void Subtract(const RECT& r);
    void Subtract(const Region& other);
    void Intersect(const RECT& r);
    void Intersect(const Region& other);
    void Offset(int dx, int dy);
    void Clear() { rects_.clear(); }

  private:
    std::vector<RECT> rects_;  // pairwise disjoint, none empty
};

}  // namespace gyrola::device
