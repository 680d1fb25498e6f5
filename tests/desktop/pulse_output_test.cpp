// The desktop's sound output for a PulseAudio server, against a real one: the frame it says is
// heard runs with the clock from the moment the server starts playing, and a change may begin
// just past it on a sink that takes back what it rendered ahead.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "host/pulse/pulse_output.h"
#include "support/pulse_server.h"

namespace gyrola::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(PulseOutputTest, WhatIsHeardRunsWithTheClockFromTheMomentTheServerPlays) {
    std::string why;
    const auto pulse = PulseServer::Start(&why);
    if (!pulse) GTEST_SKIP() << why;
    for (const std::string& entry : pulse->ClientEnv()) {
        if (entry.starts_with("PULSE_SERVER=")) setenv("PULSE_SERVER", entry.c_str() + 13, 1);
    }
    const auto output = device::PulseOutput::Connect(&why);
    ASSERT_TRUE(output) << why;
    const auto spec = output->Open({0, 2, 0}, nullptr);
    ASSERT_TRUE(spec);
    const int rate = spec->rate;
    // Nothing written yet, nothing heard; then two and a half seconds written, as the player's
    // library writes once it opens the output. The server starts on it at once or after the
    // rest of what its sink rendered before (a null sink's silence), and what is heard then
    // runs on with the clock, never a leap, until all of it has been heard.
    EXPECT_EQ(output->Played(), 0);
    const std::int64_t written = rate * 5 / 2;
    output->Write(0, std::vector<std::int16_t>(static_cast<std::size_t>(written) * 2));
    auto before = Clock::now();
    std::int64_t heard = output->Played();
    std::optional<Clock::time_point> started;
    bool replaced = false;
    const auto end = before + 6s;
    while (heard < written && Clock::now() < end) {
        std::this_thread::sleep_for(5ms);
        const auto now = Clock::now();
        const std::int64_t played = output->Played();
        const double ran = std::chrono::duration<double>(now - before).count();
        EXPECT_LE(static_cast<double>(played - heard) / rate, ran + 0.03);
        EXPECT_GE(played, heard);
        if (played > 0 && !started) started = before;
        if (played >= rate && !replaced) {
            // A second in, the server holds more than its sink renders: a change may begin
            // 20 ms past the frame being heard, for the null sink takes back what it rendered.
            const std::int64_t replaceable = output->Replaceable();
            EXPECT_GE(replaceable, played + rate / 100);
            EXPECT_LE(replaceable, output->Played() + rate / 20);
            replaced = true;
        }
        heard = played;
        before = now;
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(heard, written);
    const double took = std::chrono::duration<double>(before - *started).count();
    EXPECT_NEAR(took, 2.5, 0.1);
    output->Close();
}

}  // namespace
}  // namespace gyrola::test
