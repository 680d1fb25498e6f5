// Safe wide-string helpers: they never write past the capacity and say when text was cut.
#include "win/strsafe.h"
#include "kernel_test_util.h"

namespace gyrola::test {
namespace {

// A buffer with guard units after the capacity, to catch any write past it.
struct Guarded {
    static constexpr std::size_t kGuard = 4;
    // The filler goes over the guard and the usable part alike, so a unit that was never written
    // still reads '#'. A capacity of 4 gives 8 units.
    explicit Guarded(std::size_t capacity) : units(capacity + kGuard, u'#'), capacity(capacity) {}
    WCHAR* data() { return units.data(); }
    // Reads up to the first NUL. If a call left out its terminator, the text would run on into the
    // filler and the comparison would fail.
    std::u16string text() const { return units.c_str(); }
    bool GuardIntact() const {
        // Looks at the last four units only, which are the ones past the capacity the call was
        // told about.
        return std::all_of(units.end() - kGuard, units.end(), [](char16_t c) { return c == u'#'; });
    }
    std::u16string units;
    std::size_t capacity;
};

TEST(StrSafeTest, CopyAndConcatenateTruncateAndTerminate) {
    const struct {
        const char* what;
        std::size_t capacity;
        // Each row wraps its call, so functions with different parameters share one loop that
        // supplies the destination and capacity.
        std::function<HRESULT(WCHAR*, std::size_t)> call;
        // Text that is cut is still kept and terminated: capacity 5 leaves room for four units, so
        // "Playing" becomes "Play" along with the error.
        HRESULT result;
        std::u16string text;
    } cases[] = {
        {"copy fits", 8, [](WCHAR* d, std::size_t n) { return StringCchCopyW(d, n, u"Playing"); },
         S_OK, u"Playing"},
        {"copy cut", 5, [](WCHAR* d, std::size_t n) { return StringCchCopyW(d, n, u"Playing"); },
         STRSAFE_E_INSUFFICIENT_BUFFER, u"Play"},
        {"copy n", 8, [](WCHAR* d, std::size_t n) { return StringCchCopyNW(d, n, u"Playing", 4); },
         S_OK, u"Play"},
        {"copy n cut", 3,
         [](WCHAR* d, std::size_t n) { return StringCchCopyNW(d, n, u"Playing", 4); },
         STRSAFE_E_INSUFFICIENT_BUFFER, u"Pl"},
        {"cat fits", 10,
         [](WCHAR* d, std::size_t n) {
             // \Music and \*.mp3 have six units each, so the joined text needs 13 with its
             // terminator. Capacity 10 holds nine of them, \Music\*. and reports the cut.
             StringCchCopyW(d, n, u"\\Music");
             return StringCchCatW(d, n, u"\\*.mp3");
         },
         STRSAFE_E_INSUFFICIENT_BUFFER, u"\\Music\\*."},
        {"cat exact", 13,
         [](WCHAR* d, std::size_t n) {
             // The same two strings at a capacity of exactly 13: the terminator takes the last
             // place and nothing is cut.
             StringCchCopyW(d, n, u"\\Music");
             return StringCchCatW(d, n, u"\\*.mp3");
         },
         S_OK, u"\\Music\\*.mp3"},
        {"capacity 1", 1, [](WCHAR* d, std::size_t n) { return StringCchCopyW(d, n, u"x"); },
         STRSAFE_E_INSUFFICIENT_BUFFER, u""},
    };
    for (const auto& c : cases) {
        // A new buffer for each row, so no text or damage carries over to the next.
        Guarded buffer(c.capacity);
        EXPECT_EQ(c.call(buffer.data(), c.capacity), c.result) << c.what;
        EXPECT_EQ(buffer.text(), c.text) << c.what;
        EXPECT_TRUE(buffer.GuardIntact()) << c.what;
    }
}

TEST(StrSafeTest, BadArgumentsAreRefused) {
    // Four usable units and four of guard, eight in all, which is the length compared after the
    // append.
    Guarded buffer(4);
    EXPECT_EQ(StringCchCopyW(buffer.data(), 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(buffer.units[0], u'#');  // capacity 0: nothing written at all
    EXPECT_EQ(StringCchCopyW(nullptr, 4, u"x"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchPrintfW(buffer.data(), 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
    // A destination with no terminator inside its capacity cannot be appended to.
    std::fill(buffer.units.begin(), buffer.units.end(), u'a');
    // The fill above covered the guard as well, so there is no terminator to find in the first
    // four units. The refusal must leave all eight units as they were.
    EXPECT_EQ(StringCchCatW(buffer.data(), 4, u"b"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(buffer.units, std::u16string(8, u'a'));

    // Starts at a value no call here returns, so that a length left unset would show.
    std::size_t length = 99;
    EXPECT_EQ(StringCchLengthW(u"abc", 4, &length), S_OK);
    EXPECT_EQ(length, 3u);
    // The limit counts the terminator: "abc" passes with 4, but with 3 the terminator is out of
    // reach, and the length is set to 0 along with the error.
    EXPECT_EQ(StringCchLengthW(u"abc", 3, &length), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(StringCchLengthW(nullptr, 3, &length), STRSAFE_E_INVALID_PARAMETER);
}

TEST(StrSafeTest, PrintfConversions) {
    // An unknown conversion is copied as it stands and takes no argument, so in "%q %d" the 5 goes
    // to %d. A lone % at the end is kept too. In the last row "10/12" meets a capacity of 4 and
    // ends as "10/" plus the terminator.
    const struct {
        std::size_t capacity;
        std::function<HRESULT(WCHAR*, std::size_t)> call;
        HRESULT result;
        std::u16string text;
    } cases[] = {
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"%d/%d", 3, 12); }, S_OK,
         u"3/12"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"%d", -42); }, S_OK,
         u"-42"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"%u", 4000000000u); },
         S_OK, u"4000000000"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"[%4d]", 7); }, S_OK,
         u"[   7]"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"[%-4d]", 7); }, S_OK,
         u"[7   ]"},
        {16,
         [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"%s!", u"\u00e9t\u00e9"); },
         S_OK, u"\u00e9t\u00e9!"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"[%3s]", u"a"); }, S_OK,
         u"[  a]"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"%c%c", u'o', u'k'); },
         S_OK, u"ok"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"100%%"); }, S_OK,
         u"100%"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"%q %d", 5); }, S_OK,
         u"%q 5"},
        {16, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"end%"); }, S_OK,
         u"end%"},
        {4, [](WCHAR* d, std::size_t n) { return StringCchPrintfW(d, n, u"%d/%d", 10, 12); },
         STRSAFE_E_INSUFFICIENT_BUFFER, u"10/"},
    };
    for (const auto& c : cases) {
        Guarded buffer(c.capacity);
        // The expected text labels a failure; units outside ASCII do not survive the narrowing,
        // which affects the message alone.
        EXPECT_EQ(c.call(buffer.data(), c.capacity), c.result)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(buffer.text(), c.text);
        EXPECT_TRUE(buffer.GuardIntact());
    }
}

TEST(StrSafeTest, ComparisonsAndLengths) {
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    // A null string counts as empty here, yet in the comparison below it sorts before an empty
    // one.
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrcmpW(u"abc", u"abc"), 0);
    // Case matters in this comparison: 'A' (0x41) comes before 'a' (0x61).
    EXPECT_LT(lstrcmpW(u"ABC", u"abc"), 0);
    EXPECT_GT(lstrcmpW(u"abd", u"abc"), 0);
    EXPECT_LT(lstrcmpW(u"ab", u"abc"), 0);
    EXPECT_LT(lstrcmpW(nullptr, u""), 0);
    // Folding has to reach past ASCII, to accented Latin, Greek, Cyrillic and fullwidth letters.
    // No fixed offset would do: U+0160 and U+0161 are one apart, while U+0178 pairs with U+00FF.
    const struct {
        const char16_t* a;
        const char16_t* b;
    } equal[] = {
        {u"Explore", u"EXPLORE"},
        {u"caf\u00e9", u"CAF\u00c9"},
        {u"\u0160ibenik", u"\u0161IBENIK"},
        {u"\u0393\u03b5\u03b9\u03b1", u"\u03b3\u0395\u0399\u0391"},
        {u"\u041c\u0438\u0440", u"\u043c\u0418\u0420"},
        {u"\u0178", u"\u00ff"},
        {u"\uff21", u"\uff41"},
    };
    for (const auto& c : equal) EXPECT_EQ(lstrcmpiW(c.a, c.b), 0);
    // Without folding the order would turn round, since 'a' (0x61) is greater than 'B' (0x42).
    EXPECT_LT(lstrcmpiW(u"apple", u"BANANA"), 0);
    EXPECT_GT(lstrcmpiW(u"b", u"A"), 0);
    // Nine units cover all of "Track.MP3". With ten, its terminator is compared with the x and the
    // two differ.
    EXPECT_EQ(_wcsnicmp(u"Track.MP3", u"track.mp3x", 9), 0);
    EXPECT_NE(_wcsnicmp(u"Track.MP3", u"track.mp3x", 10), 0);
    EXPECT_EQ(_wcsnicmp(u"ab", u"AB", 10), 0);  // stops at the terminator
}

}  // namespace
}  // namespace gyrola::test
