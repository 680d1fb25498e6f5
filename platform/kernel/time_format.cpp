// GetTimeFormatW: hours, minutes and seconds by a picture such as "m':'ss"; GetLocalTime.
#include <sys/time.h>

#include <ctime>
#include <string>

#include "kernel/text_out.h"
#include "win/kernel.h"

namespace gyrola::device {
namespace {

void AppendNumber(std::u16string& out, unsigned value, bool twoDigits) {
    const std::string digits = std::to_string(value);
    if (twoDigits && digits.size() < 2) out.push_back(u'0');
    out.append(digits.begin(), digits.end());
}

SYSTEMTIME LocalNow() {
    timeval now{};
    gettimeofday(&now, nullptr);
    const std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(local.tm_year + 1900);
    t.wMonth = static_cast<WORD>(local.tm_mon + 1);
    t.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    t.wDay = static_cast<WORD>(local.tm_mday);
    t.wMilliseconds = static_cast<WORD>(now.tv_usec / 1000);
    t.wHour = static_cast<WORD>(local.tm_hour);
    t.wMinute = static_cast<WORD>(local.tm_min);
    t.wSecond = static_cast<WORD>(local.tm_sec);
    return t;
}

// Pictures: h and hh (12-hour clock), H and HH (24-hour), m and mm, s and ss, t and tt (A or
// AM, P or PM); a doubled letter pads to two digits and longer runs count as doubled. Text in
// single quotes is copied, and '' stands for one quote. Values are not reduced to their
// usual range: a minute of 75 shows as 75 (the device refuses such a time).
std::u16string FormatTime(const SYSTEMTIME& t, std::u16string_view picture) {
    std::u16string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                out.push_back(u'\'');
                i += 2;
                continue;
            }
            for (++i; i < picture.size(); ++i) {
                if (picture[i] != u'\'') {
                    out.push_back(picture[i]);
                } else if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                    out.push_back(u'\'');
                    ++i;
                } else {
                    break;
                }
            }
            ++i;  // past the closing quote (or the end of an unclosed text)
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        const bool twoDigits = run >= 2;
        switch (c) {
            case u'h':
                AppendNumber(out, t.wHour % 12 == 0 ? 12 : t.wHour % 12, twoDigits);
                break;
            case u'H':
                AppendNumber(out, t.wHour, twoDigits);
                break;
            case u'm':
                AppendNumber(out, t.wMinute, twoDigits);
                break;
            case u's':
                AppendNumber(out, t.wSecond, twoDigits);
                break;
            case u't':
                out.push_back(t.wHour < 12 ? u'A' : u'P');
                if (twoDigits) out.push_back(u'M');
                break;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

}  // namespace
}  // namespace gyrola::device

// The locale is ignored (the device has one), and so are the flags.
int GetTimeFormatW(LCID, DWORD, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int outLength) {
    using namespace gyrola::device;
    if (outLength < 0 || (outLength > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const SYSTEMTIME t = time ? *time : LocalNow();
    std::u16string text = FormatTime(t, format ? std::u16string_view(format) : u"h:mm:ss tt");
    text.push_back(0);
    return DeliverText(text, out, outLength);
}

void GetLocalTime(SYSTEMTIME* time) {
    if (time) *time = gyrola::device::LocalNow();
}
