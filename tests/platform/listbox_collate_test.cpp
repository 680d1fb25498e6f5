// The list box's order of texts and its case folding, on their own.
#include "user/listbox_collate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/case_fold.h"

namespace gyrola::device {
namespace {

// The expected list itself spells out the order. "2" comes before "10" by value, while "ALPHA"
// before "alpha" and "Track 02" before "track 2" show how texts that are otherwise equal are told
// apart. The numbers of 20 and 21 digits do not fit in 64 bits, so they cannot be compared by way
// of an integer.
TEST(ListBoxCollateTest, OrdersWholeTextsIgnoringCaseWithNumbersByValue) {
    const std::vector<std::u16string> expected = {
        u"",
        u"1 Intro",
        u"2",
        u"10",
        u"ALPHA",
        u"alpha",
        u"Alpha 2",
        u"alpha 010",
        u"alpha10b",
        u"Live",
        u"Live\t>",
        u"Live at",
        u"Rock\t>",
        u"Rock Classics\t>",
        u"Track 1",
        u"Track 02",
        u"track 2",
        u"Track 9",
        u"Track 10",
        u"Track 10 (live)",
        // Texts that share the start of a number still compare the whole numbers.
        u"Track 12",
        u"Track 102",
        u"Track 1002b",
        u"Track 01002C",
        u"Track 99999999999999999999",
        u"Track 100000000000000000000",
        u"Zulu",
        u"\u00c9t\u00e9",
        u"\u00e9t\u00e9 2",
        u"\u00c9T\u00c9 10",
    };
    std::vector<std::u16string> shuffled(expected.rbegin(), expected.rend());
    // Reversing and then rotating gives a start that is neither sorted nor simply backwards.
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::stable_sort(shuffled.begin(), shuffled.end(),
                     [](const auto& a, const auto& b) { return CompareListTexts(a, b) < 0; });
    EXPECT_EQ(shuffled, expected);
    // A total order: every pair answers consistently both ways, and only identical texts tie.
    for (const auto& a : expected) {
        for (const auto& b : expected) {
            const int ab = CompareListTexts(a, b);
            // The two answers must be exact negatives, not just opposite in sign.
            EXPECT_EQ(ab, -CompareListTexts(b, a));
            EXPECT_EQ(ab == 0, a == b);
        }
    }
}

TEST(ListBoxCollateTest, FoldsCaseAcrossScriptsAndMatchesPrefixes) {
    struct Case {
        char16_t upper;
        char16_t lower;
    };
    for (const Case c :
         {Case{u'A', u'a'}, Case{u'Z', u'z'}, Case{u'\u00c0', u'\u00e0'},
          Case{u'\u0100', u'\u0101'}, Case{u'\u0139', u'\u013a'}, Case{u'\u0178', u'\u00ff'},
          Case{u'\u0391', u'\u03b1'}, Case{u'\u0401', u'\u0451'}, Case{u'\u0416', u'\u0436'},
          Case{u'\uff21', u'\uff41'}}) {
        EXPECT_EQ(FoldUnit(c.upper), c.lower) << static_cast<int>(c.upper);
        // Folding goes to lower case, so a lower-case unit must come back unchanged.
        EXPECT_EQ(FoldUnit(c.lower), c.lower) << static_cast<int>(c.lower);
    }
    // U+00D7 lies among the Latin capitals but has no lower case; adding 0x20 to the whole range
    // would wrongly turn it into U+00F7.
    for (const char16_t same : {u'1', u'_', u'\t', u'\u00d7', u'\u00df', u'\u4e2d'}) {
        EXPECT_EQ(FoldUnit(same), same);
    }
    EXPECT_TRUE(StartsWithIgnoringCase(u"Explore\t>", u"explore"));
    EXPECT_TRUE(StartsWithIgnoringCase(u"Explore\t>", u""));
    // The text ends before the prefix does, which must count as no match.
    EXPECT_FALSE(StartsWithIgnoringCase(u"Exp", u"Explore"));
    EXPECT_FALSE(StartsWithIgnoringCase(u"Settings", u"Explore"));
}

}  // namespace
}  // namespace gyrola::device
