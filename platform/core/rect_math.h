// Rectangle arithmetic shared by the drawing family (clip lists) and the window system
// (update regions and visible areas).
#pragma once

#include <algorithm>
#include <vector>

#include "win/types.h"

namespace gyrola::device {

/// The intersection of two rectangles; empty (right <= left or bottom <= top) when disjoint.
constexpr RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

/// True when the rectangle holds no pixel.
constexpr bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

/// Appends the parts of `r` outside `cut` to `out`: up to four bands, none overlapping.
inline void AppendDifference(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
    const RECT common = Intersect(r, cut);
    if (IsEmpty(common)) {
        out.push_back(r);
        return;
    }
    if (r.top < common.top) out.push_back({r.left, r.top, r.right, common.top});
    if (common.bottom < r.bottom) out.push_back({r.left, common.bottom, r.right, r.bottom});
    if (r.left < common.left) out.push_back({r.left, common.top, common.left, common.bottom});
    if (common.right < r.right) out.push_back({common.right, common.top, r.right, common.bottom});
}

}  // namespace gyrola::device
