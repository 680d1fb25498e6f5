/*
 * Checks a virtual clock: its time moves through Sleep and AdvanceTo, listeners get each move as a
 * from/to pair, and the next deadline is the minimum over the registered callbacks.
 */
#include "core/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace gyrola::device {
namespace {

TEST(ClockTest, VirtualTimeMovesOnlyWhenAdvancedAndTellsListeners) {
    Clock clock(Clock::Mode::Virtual);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> heard;
    clock.AddAdvanceListener(
        [&](std::uint64_t from, std::uint64_t to) { heard.emplace_back(from, to); });
    EXPECT_EQ(clock.Now(), 0u);
    // Sleep moves virtual time itself, from 0 to 200, so AdvanceTo(150) is already past and adds
    // no pair.
    clock.Sleep(200);
    clock.AdvanceTo(150);  // never backwards
    clock.AdvanceTo(1000);
    EXPECT_EQ(clock.Now(), 1000u);
    EXPECT_EQ(heard, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 200}, {200, 1000}}));
}

TEST(ClockTest, NextDeadlineIsTheEarliestOfAllSources) {
    Clock clock(Clock::Mode::Virtual);
    EXPECT_FALSE(clock.NextDeadline());
    clock.AddDeadlineSource([] { return std::optional<std::uint64_t>(900); });
    const int id = clock.AddDeadlineSource([] { return std::optional<std::uint64_t>(400); });
    // An empty optional means no deadline and must not count as 0.
    clock.AddDeadlineSource([] { return std::optional<std::uint64_t>(); });
    EXPECT_EQ(clock.NextDeadline(), 400u);
    clock.RemoveDeadlineSource(id);
    EXPECT_EQ(clock.NextDeadline(), 900u);
}

}  // namespace
}  // namespace gyrola::device
