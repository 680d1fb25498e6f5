/*
 * Tests the display power escapes sent through ExtEscape: asking whether an escape is supported,
 * switching the screen off and on, and reading the state back. Query and SetPower pack the
 * requests, and the tests check the return value and the device's one powerOn flag, whichever
 * context was used. A second fixture covers a display without the power escape.
 */
#include <cstring>

#include "gdi/screen_dc.h"
#include "platform/gdi_test_util.h"

namespace gyrola::test {
namespace {

// The escape number is itself the input data, passed by address; 1 means supported, 0 not.
int Query(HDC dc, int escape) {
    return ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0,
                     nullptr);
}

// size is only the length announced to the call, so a test can claim a short record while the
// whole one is in memory.
int SetPower(HDC dc, ULONG state, int size = sizeof(VIDEO_POWER_MANAGEMENT)) {
    const VIDEO_POWER_MANAGEMENT record{sizeof(VIDEO_POWER_MANAGEMENT), 1, state};
    return ExtEscape(dc, SETPOWERMANAGEMENT, size, reinterpret_cast<LPCSTR>(&record), 0, nullptr);
}

class EscapeTest : public GdiTest {};

TEST_F(EscapeTest, ThePowerEscapeSwitchesTheScreenFromAnyContext) {
    HDC screen = device::CreateScreenDC({0, 0}, {{0, 0, 240, 320}});
    HDC memory = CreateCompatibleDC(nullptr);
    for (HDC dc : {screen, memory}) {
        EXPECT_EQ(Query(dc, SETPOWERMANAGEMENT), 1);
        EXPECT_EQ(Query(dc, QUERYESCSUPPORT), 1);
        EXPECT_EQ(Query(dc, 4242), 0);

        // Read again for each context, because the pass before has already raised it.
        const std::uint64_t generation = device().screen.generation;
        EXPECT_EQ(SetPower(dc, VideoPowerOff), 1);
        EXPECT_FALSE(device().screen.powerOn);
        EXPECT_GT(device().screen.generation, generation);  // hosts repaint it black
        VIDEO_POWER_MANAGEMENT state{};
        EXPECT_EQ(ExtEscape(dc, GETPOWERMANAGEMENT, 0, nullptr, sizeof state,
                            reinterpret_cast<LPSTR>(&state)),
                  1);
        EXPECT_EQ(state.PowerState, VideoPowerOff);
        EXPECT_EQ(SetPower(dc, VideoPowerOn), 1);
        EXPECT_TRUE(device().screen.powerOn);
    }
}

TEST_F(EscapeTest, MalformedRequestsChangeNothing) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetPower(dc, VideoPowerOff, 8), 0);  // record too short
    EXPECT_EQ(SetPower(dc, 9), 0);                 // no such state
    EXPECT_EQ(ExtEscape(dc, SETPOWERMANAGEMENT, 12, nullptr, 0, nullptr), 0);
    const int escape = SETPOWERMANAGEMENT;
    // Two bytes cannot hold the int that names the escape.
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&escape), 0, nullptr), 0);
    EXPECT_EQ(SetPower(nullptr, VideoPowerOff), 0);
    EXPECT_EQ(ExtEscape(dc, 4242, 0, nullptr, 0, nullptr), 0);
    EXPECT_TRUE(device().screen.powerOn);
}

class NoPowerEscapeTest : public GdiTest {
  protected:
    // The option is set through the base constructor, before any test body runs.
    NoPowerEscapeTest() : GdiTest([](device::Options& o) { o.displayPowerEscape = false; }) {}
};

TEST_F(NoPowerEscapeTest, ADisplayWithoutTheEscapeSaysSoAndStaysOn) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(Query(dc, SETPOWERMANAGEMENT), 0);
    // Only the power escape is gone; the query still answers for itself.
    EXPECT_EQ(Query(dc, QUERYESCSUPPORT), 1);
    EXPECT_EQ(SetPower(dc, VideoPowerOff), 0);
    EXPECT_TRUE(device().screen.powerOn);
}

}  // namespace
}  // namespace gyrola::test
