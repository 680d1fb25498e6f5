// The battery and mains from a made-up power-supply tree, and keeping the host awake.
#include <cstring>
#include <map>

#include "kernel_test_util.h"
#include "win/kernel.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

class PowerTest : public KernelTest {
  protected:
    // Set in the body because sysfs, a member, exists only once the KernelTest base has been
    // built.
    PowerTest() { kernel().powerSupplyDir = sysfs.path(); }
    // Writes one file per attribute, each ending in a newline. A second call for the same name
    // replaces the attributes it lists and leaves the others in place.
    void Supply(const std::string& name, std::map<std::string, std::string> attributes) {
        fs::create_directories(sysfs.path() / name);
        for (const auto& [key, value] : attributes) {
            std::ofstream(sysfs.path() / name / key) << value << "\n";
        }
    }
    SYSTEM_POWER_STATUS_EX Read() {
        SYSTEM_POWER_STATUS_EX status;
        // The filler makes a field that the call forgets to set show up as 0xAA bytes instead of a
        // plausible zero.
        std::memset(&status, 0xAA, sizeof status);
        EXPECT_TRUE(GetSystemPowerStatusEx(&status, FALSE));
        return status;
    }
    TempDir sysfs;
};

TEST_F(PowerTest, NoSuppliesReadsAsUnknown) {
    const auto status = Read();
    EXPECT_EQ(status.BatteryLifePercent, BATTERY_PERCENTAGE_UNKNOWN);
    EXPECT_EQ(status.ACLineStatus, AC_LINE_UNKNOWN);
    EXPECT_EQ(status.BatteryFlag, BATTERY_FLAG_NO_BATTERY);
    kernel().powerSupplyDir = sysfs.path() / "missing";
    EXPECT_EQ(Read().BatteryLifePercent, BATTERY_PERCENTAGE_UNKNOWN);
}

TEST_F(PowerTest, BatteryAndMainsAreRead) {
    Supply("AC", {{"type", "Mains"}, {"online", "1"}});
    Supply("BAT0", {{"type", "Battery"}, {"capacity", "57"}, {"status", "Charging"}});
    // Neither of these may win: the mouse battery says it is not present, and the USB supply is
    // offline but is not mains.
    Supply("hid-mouse", {{"type", "Battery"}, {"capacity", "3"}, {"present", "0"}});
    Supply("ucsi", {{"type", "USB"}, {"online", "0"}});
    auto status = Read();
    EXPECT_EQ(status.BatteryLifePercent, 57);
    EXPECT_EQ(status.ACLineStatus, AC_LINE_ONLINE);
    EXPECT_EQ(status.BatteryFlag, BATTERY_FLAG_CHARGING);
    EXPECT_EQ(status.BatteryLifeTime, BATTERY_LIFE_UNKNOWN);

    // The type files from the first calls remain, so AC is still Mains and BAT0 still a Battery.
    Supply("AC", {{"online", "0"}});
    Supply("BAT0", {{"capacity", "4"}, {"status", "Discharging"}});
    status = Read();
    EXPECT_EQ(status.BatteryLifePercent, 4);
    EXPECT_EQ(status.ACLineStatus, AC_LINE_OFFLINE);
    // A charge of 4 sets both flags, and discharging adds none of its own.
    EXPECT_EQ(status.BatteryFlag, BATTERY_FLAG_LOW | BATTERY_FLAG_CRITICAL);
}

TEST_F(PowerTest, OddReadingsAreKeptInRange) {
    // BAT0 gives no number, so the reading comes from BAT1, whose 140 is cut to 100.
    Supply("BAT0", {{"type", "Battery"}, {"capacity", "garbage"}});
    Supply("BAT1", {{"type", "Battery"}, {"capacity", "140"}});
    const auto status = Read();
    EXPECT_EQ(status.BatteryLifePercent, 100);  // the first battery with a reading
    EXPECT_EQ(status.BatteryFlag, BATTERY_FLAG_HIGH);
    // Cleared first, so that the code read below can only come from the refused call.
    SetLastError(0);
    EXPECT_FALSE(GetSystemPowerStatusEx(nullptr, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PowerTest, IdleResetKeepsTheHostAwakeAndSleepShowsTheFrame) {
    SystemIdleTimerReset();
    EXPECT_EQ(host().keepAwakes, 1);
    const DWORD before = GetTickCount();
    Sleep(200);
    EXPECT_EQ(host().presents, 1);
    EXPECT_EQ(GetTickCount() - before, 200u);  // the headless clock is virtual: exactly 200 ms
}

}  // namespace
}  // namespace gyrola::test
