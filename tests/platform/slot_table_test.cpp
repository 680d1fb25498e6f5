/*
 * Checks a table that hands out an integer handle for each value it stores, built from a base, a
 * slot number and a generation. The tests add, find and remove values, and expect a handle to go
 * dead once its slot is freed, even after that slot holds something new. Small layouts bring a
 * full table and repeating generations within a few calls, while the last test needs a wide one to
 * hold thousands of values. Add answers 0 when no slot is left.
 */
#include "core/slot_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace gyrola::device {
namespace {

// Two slots (slot number 3 is never handed out) and three generations, so that every edge is
// a few steps away.
constexpr HandleLayout kTiny{.base = 0x500, .indexShift = 2, .indexBits = 2, .generationBits = 2};

// Fits kTiny only, as the mask 3 covers its two index bits. For 0x518 the shift gives 0x146, whose
// low two bits are slot 2.
std::uintptr_t SlotNumber(std::uintptr_t handle) {
    return (handle >> kTiny.indexShift) & 3;
}

TEST(SlotTableTest, HandlesFindTheirValuesUntilRemoved) {
    SlotTable<std::string> table(kTiny);
    const std::uintptr_t a = table.Add("a");
    const std::uintptr_t b = table.Add("b");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(*table.Find(a), "a");
    EXPECT_EQ(*table.Find(b), "b");
    EXPECT_EQ(table.LiveCount(), 2u);
    EXPECT_EQ(table.Remove(a), "a");
    EXPECT_EQ(table.Find(a), nullptr);
    EXPECT_EQ(table.Remove(a), std::nullopt);
    EXPECT_EQ(table.LiveCount(), 1u);
    // Made-up values: null, low bits set, another base, a slot never handed out.
    for (const std::uintptr_t bad : {std::uintptr_t{0}, b | 1, b ^ 0x100, b ^ 0x1000,
                                     (b & ~std::uintptr_t{0xC}) | (3u << 2)}) {
        // b is still live, so a value derived from it can miss only through the bits changed: b ^
        // 0x100 turns base 0x500 into 0x400 and keeps the rest.
        EXPECT_EQ(table.Find(bad), nullptr) << std::hex << bad;
    }
}

TEST(SlotTableTest, FullTableRefusesUntilASlotIsFreed) {
    SlotTable<int> table(kTiny);
    const std::uintptr_t first = table.Add(1);
    ASSERT_NE(table.Add(2), 0u);
    EXPECT_EQ(table.Add(3), 0u);
    EXPECT_EQ(table.LiveCount(), 2u);
    table.Remove(first);
    const std::uintptr_t again = table.Add(4);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(SlotNumber(again), SlotNumber(first));
    EXPECT_EQ(table.Find(first), nullptr);  // same slot, next generation
    EXPECT_EQ(*table.Find(again), 4);
}

TEST(SlotTableTest, FreedSlotsAreReusedOldestFirstAndStaleHandlesStayDead) {
    SlotTable<int> table(kTiny);
    const std::uintptr_t one = table.Add(1);
    const std::uintptr_t two = table.Add(2);
    table.Remove(two);
    table.Remove(one);
    // Slot two was freed first, so it must come back first; reusing the latest freed slot would
    // swap these two results.
    EXPECT_EQ(SlotNumber(table.Add(3)), SlotNumber(two));
    EXPECT_EQ(SlotNumber(table.Add(4)), SlotNumber(one));
    // A slot's handles repeat only once its generations have gone round (1, 2, 3, 1, ...).
    SlotTable<int> cycling(kTiny);
    std::uintptr_t handle = cycling.Add(0);
    const std::uintptr_t oldest = handle;
    for (int use = 1; use <= 3; ++use) {
        cycling.Remove(handle);
        // The freed slot has to be taken again although the other was never used. Otherwise the
        // handle could not match the oldest at use 3.
        handle = cycling.Add(use);
        EXPECT_EQ(handle == oldest, use == 3) << use;
        EXPECT_EQ(*cycling.Find(handle), use);
    }
}

TEST(SlotTableTest, NoHandleIsAllOnesEvenWithAnAllOnesBase) {
    constexpr HandleLayout kOnes{
        .base = ~std::uintptr_t{0xF}, .indexShift = 0, .indexBits = 2, .generationBits = 2};
    SlotTable<int> table(kOnes);
    std::set<std::uintptr_t> seen;
    for (int round = 0; round < 3; ++round) {
        const std::uintptr_t a = table.Add(round);
        const std::uintptr_t b = table.Add(round);
        // All ones would need slot number 3 with generation 3, since this base leaves just the low
        // four bits free.
        EXPECT_NE(a, ~std::uintptr_t{0});
        EXPECT_NE(b, ~std::uintptr_t{0});
        seen.insert({a, b});
        table.Remove(a);
        table.Remove(b);
    }
    EXPECT_EQ(seen.size(), 6u);  // two slots by three generations
}

TEST(SlotTableTest, ValuesStayInPlaceWhileSlotsAreAdded) {
    SlotTable<int> table({.base = 0, .indexShift = 0, .indexBits = 16, .generationBits = 8});
    const std::uintptr_t first = table.Add(7);
    const int* where = table.Find(first);
    std::vector<std::uintptr_t> more;
    // Enough additions to make the table grow, which must not move the first value: the pointer in
    // where is read again afterwards.
    for (int i = 0; i < 5000; ++i) more.push_back(table.Add(i));
    EXPECT_EQ(table.Find(first), where);
    EXPECT_EQ(*where, 7);
    int visited = 0;
    table.ForEach([&](int&) { ++visited; });
    EXPECT_EQ(visited, 5001);
}

}  // namespace
}  // namespace gyrola::device
