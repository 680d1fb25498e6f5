// Regions against a plain pixel grid: every operation must leave exactly the right pixels.
#include "user/region.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace gyrola::device {
namespace {

constexpr int kSize = 24;
using Grid = std::array<std::array<bool, kSize>, kSize>;

// Draws the region's rectangles into a grid and checks on the way that none is empty and no two
// share a pixel. It indexes the grid without clipping, so the region must lie within 0 to kSize.
Grid Pixels(const Region& region) {
    Grid grid{};
    for (const RECT& r : region.Rects()) {
        EXPECT_FALSE(IsEmpty(r));
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                EXPECT_FALSE(grid[y][x]) << "rectangles overlap at " << x << "," << y;
                grid[y][x] = true;
            }
        }
    }
    return grid;
}

// The reference for Add and Subtract: sets every pixel of the rectangle, clipped to the grid, and
// does nothing for an empty one.
void Paint(Grid& grid, const RECT& r, bool value) {
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, kSize); ++y) {
        for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, kSize); ++x) {
            grid[y][x] = value;
        }
    }
}

TEST(RegionTest, AddSubtractAndIntersectMatchAPixelGrid) {
    // The fixed seed repeats the same sequence on each run, so a reported round and step can be
    // reached again.
    std::mt19937 random(7);
    // kSize itself may be drawn because right and bottom are exclusive. Two equal draws make an
    // empty rectangle, which the operations must accept too.
    std::uniform_int_distribution<int> coord(0, kSize);
    auto randomRect = [&] {
        const int x1 = coord(random), x2 = coord(random), y1 = coord(random), y2 = coord(random);
        return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    };
    for (int round = 0; round < 200; ++round) {
        Region region;
        Grid expected{};
        for (int step = 0; step < 12; ++step) {
            const RECT r = randomRect();
            switch (random() % 3) {
                case 0:
                    region.Add(r);
                    Paint(expected, r, true);
                    break;
                case 1:
                    region.Subtract(r);
                    Paint(expected, r, false);
                    break;
                default: {
                    // The union of two rectangles is often no rectangle itself, so Intersect has
                    // to work piece by piece.
                    Region other(r);
                    other.Add(randomRect());
                    const Grid mask = Pixels(other);
                    region.Intersect(other);
                    for (int y = 0; y < kSize; ++y) {
                        for (int x = 0; x < kSize; ++x)
                            expected[y][x] = expected[y][x] && mask[y][x];
                    }
                }
            }
            // Comparing after each step stops the test at the operation that first went wrong.
            ASSERT_EQ(Pixels(region), expected) << "round " << round << " step " << step;
        }
    }
}

TEST(RegionTest, BoundsAndOffset) {
    Region region(RECT{2, 3, 5, 6});
    region.Add(RECT{10, 1, 12, 4});
    // The smallest left and top and the largest right and bottom of both parts: 2, 1, 12, 6.
    const RECT b = region.Bounds();
    EXPECT_EQ(std::tuple(b.left, b.top, b.right, b.bottom), std::tuple(2, 1, 12, 6));
    region.Offset(-2, 10);
    const RECT moved = region.Bounds();
    EXPECT_EQ(std::tuple(moved.left, moved.top, moved.right, moved.bottom),
              std::tuple(0, 11, 10, 16));
    EXPECT_TRUE(Region(RECT{5, 5, 5, 9}).Empty());
    EXPECT_TRUE(IsEmpty(Region().Bounds()));
}

}  // namespace
}  // namespace gyrola::device
