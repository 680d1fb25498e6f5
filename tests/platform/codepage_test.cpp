// Code page conversions: the full 1252 table, UTF-8 both ways, sizes and short buffers.
#include <string>

#include "kernel_test_util.h"
#include "win/kernel.h"

namespace gyrola::test {
namespace {

// Both helpers make two calls: a null buffer of size 0 asks for the length, then the real
// conversion must report the same count. The length is passed explicitly, so no terminator is
// counted. Give ToWide at least one character, since MultiByteToWideChar refuses a length of 0.
class CodePageTest : public KernelTest {
  protected:
    static std::u16string ToWide(UINT page, std::string_view text) {
        const int n =
            MultiByteToWideChar(page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::u16string out(static_cast<std::size_t>(n), u'\0');
        EXPECT_EQ(
            MultiByteToWideChar(page, 0, text.data(), static_cast<int>(text.size()), out.data(), n),
            n);
        return out;
    }
    static std::string ToNarrow(UINT page, std::u16string_view text) {
        const int n = WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<std::size_t>(n), '\0');
        EXPECT_EQ(WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()),
                                      out.data(), n, nullptr, nullptr),
                  n);
        return out;
    }
};

TEST_F(CodePageTest, Table1252HasItsSpecialBytes) {
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no printable character in 1252 and map to the control
    // code of the same value; 0x80, by contrast, is the euro sign U+20AC.
    const struct {
        unsigned char byte;
        char16_t unit;
    } cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x99, 0x2122}, {0x9D, 0x009D},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(ToWide(1252, byte), std::u16string(1, c.unit)) << int(c.byte);
    }
    // Every byte comes back as itself.
    std::string all;
    // Starts at 1, so 255 bytes go to wide text and back; the result matches only if no two of
    // them share a character.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToNarrow(1252, ToWide(1252, all)), all);
    // A character without a byte becomes the default character, once per character.
    BOOL used = FALSE;
    char out[8] = {};
    // Five units give four bytes: a and b map directly, U+4E2D becomes one #, and the two
    // surrogates of U+1F3B5 together become one #.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u4E2D\U0001F3B5b", 5, out, 8, "#", &used), 4);
    EXPECT_EQ(std::string(out, 4), "a##b");
    EXPECT_TRUE(used);
}

TEST_F(CodePageTest, Utf8IsTheAnsiCodePageAndBadInputBecomesReplacements) {
    EXPECT_EQ(ToWide(CP_ACP, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"),
              u"caf\u00e9 \u20ac \U0001F3B5");
    // A cut but so far valid sequence gives one U+FFFD, while bytes that cannot form a sequence
    // are replaced one by one: E2 82 gives one, but ED A0 80 gives three because A0 may not follow
    // ED.
    const struct {
        std::string_view bytes;
        std::u16string_view wide;
    } invalid[] = {
        {"a\xff"
         "b",
         u"a\uFFFDb"},
        {"\xc3", u"\uFFFD"},                                // cut at the end: never read past it
        {"\xe2\x82", u"\uFFFD"},                            // a cut sequence is one replacement
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                      // overlong
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
    };
    for (const auto& c : invalid) EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.wide);
    WCHAR out[4];
    // With this flag the bad byte that became U+FFFD above fails the whole call instead.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff", 2, out, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    EXPECT_EQ(ToNarrow(CP_UTF8, u"caf\u00e9 \U0001F3B5"), "caf\xc3\xa9 \xf0\x9f\x8e\xb5");
    // The literal is split so that b is not read as another hex digit of the escape. The high
    // surrogate has no partner and is written as U+FFFD, bytes EF BF BD.
    EXPECT_EQ(ToNarrow(CP_UTF8, std::u16string(u"a\xD800"
                                               "b")),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(ToNarrow(CP_UTF8, std::u16string(1, u'\xDC00')), "\xef\xbf\xbd");
}

TEST_F(CodePageTest, LengthsSizesAndShortBuffers) {
    // -1 counts and converts the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "abc", -1, nullptr, 0), 4);
    WCHAR wide[8];
    // The filler makes the written terminator visible: the string built from the buffer below ends
    // at the first zero.
    std::fill(std::begin(wide), std::end(wide), u'x');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    // Each accented letter takes two bytes in UTF-8, so 2 + 1 + 2 and the terminator make 6.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00e9t\u00e9", -1, nullptr, 0, nullptr, nullptr),
              6);

    // Too small: 0, ERROR_INSUFFICIENT_BUFFER, and no cut-off text left behind.
    std::fill(std::begin(wide), std::end(wide), u'x');
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[0], 0);
    // Six letters and the terminator need 7 bytes, so 4 are too few; the zero in the first byte
    // leaves an empty string.
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abcdef", -1, narrow, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(narrow[0], 0);

    // Each row spoils one argument and keeps the others valid, which ties the error to that
    // argument. Of the lengths below 1, only -1 has a meaning; 0 and -2 are refused.
    const struct {
        UINT page;
        DWORD flags;
        const char* text;
        int length;
        DWORD error;
    } bad[] = {
        {437, 0, "a", 1, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0x100, "a", 1, ERROR_INVALID_FLAGS},
        {CP_ACP, 0, nullptr, 1, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, "a", 0, ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, "a", -2, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : bad) {
        // Cleared for each row, so an error left by the row before cannot pass for this one.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.page, c.flags, c.text, c.length, wide, 8), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    BOOL used = FALSE;
    // UTF-8 can encode every character, so asking whether a default character was used is itself
    // an invalid parameter, even for a plain letter.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace gyrola::test
