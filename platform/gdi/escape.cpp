// Display escapes: the power switch of the screen, which a device option can take away.
#include <cstring>

#include "core/device.h"
#include "gdi/dc_target.h"

using namespace gyrola::device;

namespace {

// Every failure answers 0, so that no caller testing for non-zero reads a failure as success.
constexpr int kFailed = 0;

bool PowerEscapeSupported() {
    return Current().options.displayPowerEscape;
}

int QuerySupport(int inputSize, LPCSTR input) {
    std::uint32_t escape = 0;
    if (!input || inputSize < static_cast<int>(sizeof escape)) return kFailed;
    std::memcpy(&escape, input, sizeof escape);
    switch (escape) {
        case QUERYESCSUPPORT:
            return 1;
        case SETPOWERMANAGEMENT:
        case GETPOWERMANAGEMENT:
            return PowerEscapeSupported() ? 1 : kFailed;
        default:
            return kFailed;
    }
}

// Standby and suspend blank the screen as off does: the display knows only on and off.
int SetPower(int inputSize, LPCSTR input) {
    VIDEO_POWER_MANAGEMENT record{};
    if (!input || inputSize < static_cast<int>(sizeof record)) return kFailed;
    std::memcpy(&record, input, sizeof record);
    if (record.Length < sizeof record) return kFailed;
    if (record.PowerState < VideoPowerOn || record.PowerState > VideoPowerOff) return kFailed;
    Screen& screen = Current().screen;
    screen.powerOn = record.PowerState == VideoPowerOn;
    screen.Touch();
    return 1;
}

int GetPower(int outputSize, LPSTR output) {
    if (!output || outputSize < static_cast<int>(sizeof(VIDEO_POWER_MANAGEMENT))) return kFailed;
    const VIDEO_POWER_MANAGEMENT record{sizeof(VIDEO_POWER_MANAGEMENT), 1,
                                        Current().screen.powerOn ? VideoPowerOn : VideoPowerOff};
    std::memcpy(output, &record, sizeof record);
    return 1;
}

}  // namespace

// 1 for success; 0 for an escape the display does not implement and also, where Win32 may
// answer below 0, for a bad context or a record of the wrong size.
int ExtEscape(HDC hdc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output) {
    if (!FindDc(hdc)) return kFailed;
    switch (escape) {
        case QUERYESCSUPPORT:
            return QuerySupport(inputSize, input);
        case SETPOWERMANAGEMENT:
            return PowerEscapeSupported() ? SetPower(inputSize, input) : kFailed;
        case GETPOWERMANAGEMENT:
            return PowerEscapeSupported() ? GetPower(outputSize, output) : kFailed;
        default:
            return kFailed;
    }
}
