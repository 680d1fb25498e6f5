// GetTimeFormatW with the player's pictures and the usual ones.
#include "kernel_test_util.h"
#include "win/kernel.h"

namespace gyrola::test {
namespace {

class TimeFormatTest : public KernelTest {};

// Values are stored unchecked, so a test can pass 75 minutes. The date fields stay zero.
SYSTEMTIME Time(WORD hour, WORD minute, WORD second) {
    SYSTEMTIME t{};
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

TEST_F(TimeFormatTest, PicturesAsTheTable) {
    const struct {
        SYSTEMTIME time;
        // Quoted parts are copied as they stand, and a doubled quote inside them gives one quote.
        // Outside quotes a single letter prints without a leading zero and a double one pads to
        // two digits. With `h`, hour 0 becomes 12 and hour 13 becomes 1.
        const char16_t* picture;
        const char16_t* text;
    } cases[] = {
        {Time(0, 2, 5), u"m':'ss", u"2:05"},
        {Time(0, 1, 15), u"'-'m':'ss", u"-1:15"},
        {Time(0, 0, 0), u"'-'m':'ss", u"-0:00"},
        {Time(0, 75, 3), u"m':'ss", u"75:03"},  // an hour and more stays in minutes
        {Time(0, 125, 59), u"mm':'ss", u"125:59"},
        {Time(0, 5, 7), u"mm:ss", u"05:07"},
        {Time(0, 5, 7), u"m:s", u"5:7"},
        {Time(13, 4, 0), u"h:mm tt", u"1:04 PM"},
        {Time(0, 4, 0), u"hh:mm t", u"12:04 A"},
        {Time(9, 0, 0), u"HH'h'", u"09h"},
        {Time(21, 0, 0), u"H", u"21"},
        {Time(0, 3, 0), u"'it''s' m", u"it's 3"},
        {Time(0, 3, 0), u"m''", u"3'"},
        {Time(0, 3, 0), u"'open m", u"open m"},  // an unclosed quote runs to the end
        {Time(0, 3, 0), u"mmm", u"03"},
        {Time(0, 3, 0), u"", u""},
    };
    for (const auto& c : cases) {
        WCHAR out[64];
        const int n = GetTimeFormatW(0, 0, &c.time, c.picture, out, 64);
        EXPECT_EQ(std::u16string(out), c.text);
        // The returned count includes the closing zero: 5 for "2:05", and 1 for an empty picture.
        EXPECT_EQ(n, static_cast<int>(std::char_traits<char16_t>::length(c.text)) + 1);
    }
}

TEST_F(TimeFormatTest, SizesAndShortBuffers) {
    const SYSTEMTIME t = Time(0, 12, 34);
    // A size of 0 asks only for the room needed: five characters of "12:34" and the closing zero.
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, u"m':'ss", nullptr, 0), 6);
    // One unit too short for that text. The filler shows that the failing call itself wrote the
    // zero at the front.
    WCHAR out[5] = {u'x', u'x', u'x', u'x', u'x'};
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(0, 0, &t, u"m':'ss", out, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(GetTimeFormatW(0, 0, &t, u"m':'ss", nullptr, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    WCHAR now[32];
    EXPECT_GT(GetTimeFormatW(0, 0, nullptr, nullptr, now, 32), 0);  // the time now, h:mm:ss tt
}

}  // namespace
}  // namespace gyrola::test
