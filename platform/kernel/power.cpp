// GetSystemPowerStatusEx from the host's power supplies, and SystemIdleTimerReset.
#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/device.h"
#include "kernel/kernel_state.h"
#include "win/kernel.h"

namespace gyrola::device {
namespace {

namespace fs = std::filesystem;

struct PowerReading {
    // Kept apart from `percent`, so that a battery without a readable charge is reported as
    // unknown rather than as no battery.
    bool batteryFound = false;
    std::optional<int> percent;  // of the first battery, in name order, that reports one
    bool charging = false;
    std::optional<bool> mainsOnline;  // true when any mains supply is online
};

// The first line of a sysfs attribute, without its line break; empty when unreadable.
std::string Attribute(const fs::path& supply, const char* name) {
    std::ifstream in(supply / name);
    std::string line;
    std::getline(in, line);
    return line;
}

std::optional<int> Number(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: `85` is accepted, while `85%` and an empty attribute give
    // nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

PowerReading ReadSupplies(const fs::path& dir) {
    PowerReading reading;
    std::error_code ec;
    std::vector<fs::path> supplies;
    // With the error code passed, a folder that cannot be opened yields no entries, and the
    // reading keeps its defaults.
    for (const auto& entry : fs::directory_iterator(dir, ec)) supplies.push_back(entry.path());
    // Directory order is unspecified; sorting makes the choice of battery the same at every call.
    std::sort(supplies.begin(), supplies.end());
    for (const fs::path& supply : supplies) {
        const std::string type = Attribute(supply, "type");
        if (type == "Battery") {
            // Only an explicit `0` rules a battery out; one without this attribute counts as
            // present.
            if (Attribute(supply, "present") == "0") continue;
            reading.batteryFound = true;
            const auto capacity = Number(Attribute(supply, "capacity"));
            // Charge and charging state are taken from the same battery, so later ones add nothing
            // once a percentage is set.
            if (reading.percent || !capacity) continue;
            reading.percent = std::clamp(*capacity, 0, 100);
            reading.charging = Attribute(supply, "status") == "Charging";
        } else if (type == "Mains") {
            const auto online = Number(Attribute(supply, "online"));
            // One online supply is enough: readings of 1 and then 0 stay true. An unreadable
            // supply leaves the value as it was, so with no readable one it remains unset.
            if (online) reading.mainsOnline = reading.mainsOnline.value_or(false) || *online != 0;
        }
    }
    return reading;
}

BYTE BatteryFlag(const PowerReading& r) {
    if (!r.batteryFound) return BATTERY_FLAG_NO_BATTERY;
    if (!r.percent) return BATTERY_FLAG_UNKNOWN;
    // The limits themselves are excluded: 67 is high, while 66 and 33 set no level flag. Low and
    // critical add up, so 4 sets both and 5 only low.
    BYTE flag = *r.percent > 66 ? BATTERY_FLAG_HIGH : 0;
    if (*r.percent < 33) flag |= BATTERY_FLAG_LOW;
    if (*r.percent < 5) flag |= BATTERY_FLAG_CRITICAL;
    if (r.charging) flag |= BATTERY_FLAG_CHARGING;
    return flag;
}

}  // namespace
}  // namespace gyrola::device

using namespace gyrola::device;

// The supplies are read at every call, so the refresh flag changes nothing.
BOOL GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, BOOL) {
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const PowerReading r = ReadSupplies(Current().kernel->powerSupplyDir);
    *status = {};
    // An unset value means that no mains supply gave a reading, which is reported as unknown
    // rather than offline.
    status->ACLineStatus =
        r.mainsOnline ? (*r.mainsOnline ? AC_LINE_ONLINE : AC_LINE_OFFLINE) : AC_LINE_UNKNOWN;
    status->BatteryFlag = BatteryFlag(r);
    status->BatteryLifePercent =
        r.percent ? static_cast<BYTE>(*r.percent) : BATTERY_PERCENTAGE_UNKNOWN;
    // ReadSupplies gathers no running times and nothing about a backup battery, so these fields
    // are set to their unknown values instead of the zeros from the reset above.
    status->BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
    status->BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    status->BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    return TRUE;
}

void SystemIdleTimerReset() {
    Current().host->KeepAwake();
}
