// The rectangle helpers: a rectangle holds left <= x < right and top <= y < bottom.
#include <gtest/gtest.h>

#include <tuple>

#include "win/user.h"

namespace {

// RECT has no operator==, so its edges are copied into a tuple that EXPECT_EQ can compare.
auto Tie(const RECT& r) {
    return std::tuple(r.left, r.top, r.right, r.bottom);
}

TEST(RectTest, PointsOnTheRightAndBottomEdgesAreOutside) {
    const RECT r{10, 20, 30, 40};
    struct Case {
        POINT pt;
        BOOL inside;
    };
    // The corner (10, 20) and the last pixel (29, 39) are inside; one step further right or down
    // is outside.
    for (const Case& c : {Case{{10, 20}, TRUE}, Case{{29, 39}, TRUE}, Case{{30, 20}, FALSE},
                          Case{{10, 40}, FALSE}, Case{{9, 25}, FALSE}}) {
        EXPECT_EQ(PtInRect(&r, c.pt), c.inside) << c.pt.x << "," << c.pt.y;
    }
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST(RectTest, IntersectionEmptinessAndMoves) {
    RECT a, b, out;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 5, 15, 15);
    // The result takes the larger left and top and the smaller right and bottom: 5, 5, 10, 10.
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_EQ(Tie(out), std::tuple(5, 5, 10, 10));
    SetRect(&b, 10, 0, 20, 10);  // touching edges share no pixel
    EXPECT_FALSE(IntersectRect(&out, &a, &b));
    EXPECT_EQ(Tie(out), std::tuple(0, 0, 0, 0));
    EXPECT_TRUE(IsRectEmpty(&out));
    // Right 4 lies before left 5, so the rectangle is empty although it has height.
    SetRect(&b, 5, 5, 4, 9);
    EXPECT_TRUE(IsRectEmpty(&b));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    EXPECT_FALSE(IsRectEmpty(&a));
    OffsetRect(&a, 3, -2);
    EXPECT_EQ(Tie(a), std::tuple(3, -2, 13, 8));
    // A negative amount shrinks: left 3 + 1 and right 13 - 1, while top and bottom each move out
    // by 2.
    InflateRect(&a, -1, 2);
    EXPECT_EQ(Tie(a), std::tuple(4, -4, 12, 10));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
}

}  // namespace
