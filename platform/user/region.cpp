/*
 * Keeps a set of pixels as a list of rectangles that are never empty and never overlap. Adding
 * first cuts the new rectangle out of the stored ones, while subtracting and intersecting build a
 * fresh list that replaces the old. The overloads taking a region reduce to the same work, one
 * rectangle or one pair at a time.
 */
#include "user/region.h"

#include <algorithm>

namespace gyrola::device {

namespace {

constexpr size_t kMaxRects = 48;

}  // namespace

RECT CommonRect(const RECT& a, const RECT& b) {
    const RECT r = Intersect(a, b);
    return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

Region::Region(const RECT& r) {
    if (!IsEmpty(r)) rects_.push_back(r);
}

RECT Region::Bounds() const {
    if (rects_.empty()) return {0, 0, 0, 0};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void Region::Add(const RECT& r) {
    if (IsEmpty(r)) return;
    // Cutting first keeps the list disjoint: where old and new overlap, only the new rectangle
    // holds those pixels.
    Subtract(r);
    rects_.push_back(r);
    // The 49th rectangle collapses the list to one. Subtract and Intersect do not check this
    // limit, so the list may stay longer until the next non-empty Add.
    if (rects_.size() > kMaxRects) rects_ = {Bounds()};
}

void Region::Add(const Region& other) {
    for (const RECT& r : other.rects_) Add(r);
}

void Region::Subtract(const RECT& cut) {
    if (IsEmpty(cut)) return;
    std::vector<RECT> out;
    out.reserve(rects_.size() + 4);
    for (const RECT& r : rects_) AppendDifference(r, cut, out);
    rects_ = std::move(out);
}

void Region::Subtract(const Region& other) {
    for (const RECT& r : other.rects_) Subtract(r);
}

void Region::Intersect(const RECT& clip) {
    std::vector<RECT> out;
    for (const RECT& r : rects_) {
        if (RECT c = CommonRect(r, clip); !IsEmpty(c)) out.push_back(c);
    }
    rects_ = std::move(out);
}

void Region::Intersect(const Region& other) {
    std::vector<RECT> out;
    // Both sides are disjoint, so the pairwise common parts are disjoint as well.
    for (const RECT& a : rects_) {
        for (const RECT& b : other.rects_) {
            if (RECT c = CommonRect(a, b); !IsEmpty(c)) out.push_back(c);
        }
    }
    rects_ = std::move(out);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

}  // namespace gyrola::device
