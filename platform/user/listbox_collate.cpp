#include "user/listbox_collate.h"

#include <algorithm>
#include <cstring>

#include "kernel/case_fold.h"

namespace gyrola::device {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

template <typename T>
int Compare3(T a, T b) {
    return (a > b) - (a < b);
}

// Compares the digit runs that start at a[i] and b[j] by value and moves both indices past
// them. Runs of any length compare without overflow: leading zeros are skipped, then a longer
// run is the larger number, and runs of one length compare digit by digit.
int CompareNumbers(std::u16string_view a, size_t& i, std::u16string_view b, size_t& j) {
    while (i < a.size() && a[i] == u'0' && i + 1 < a.size() && IsDigit(a[i + 1])) ++i;
    while (j < b.size() && b[j] == u'0' && j + 1 < b.size() && IsDigit(b[j + 1])) ++j;
    size_t endA = i;
    size_t endB = j;
    while (endA < a.size() && IsDigit(a[endA])) ++endA;
    while (endB < b.size() && IsDigit(b[endB])) ++endB;
    int result = Compare3(endA - i, endB - j);
    if (result == 0) result = Compare3(a.substr(i, endA - i).compare(b.substr(j, endB - j)), 0);
    i = endA;
    j = endB;
    return result;
}

// Where the folded comparison of `a` and `b` can start: a common start of the two texts, unit
// for unit the same, folds the same and holds the same numbers, so it can be passed over,
// except for a run of digits that reaches its end and may go on differently in each text.
size_t SharedStart(std::u16string_view a, std::u16string_view b) {
    const size_t length = std::min(a.size(), b.size());
    size_t start = 0;
    // Four units at a time while they are the same, then one at a time.
    while (start + 4 <= length && std::memcmp(&a[start], &b[start], 4 * sizeof(char16_t)) == 0) {
        start += 4;
    }
    while (start < length && a[start] == b[start]) ++start;
    while (start > 0 && IsDigit(a[start - 1])) --start;
    return start;
}

// The order that people see: case folded, numbers by value. Texts it calls equal differ at
// most in case or in the leading zeros of a number.
int CompareFolded(std::u16string_view a, std::u16string_view b) {
    // Sorted inserts compare a name with its neighbours, which mostly share a long start.
    size_t i = SharedStart(a, b);
    size_t j = i;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            if (const int r = CompareNumbers(a, i, b, j); r != 0) return r;
            continue;
        }
        const char16_t fa = FoldUnit(a[i++]);
        const char16_t fb = FoldUnit(b[j++]);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    return Compare3(a.size() - i, b.size() - j);
}

}  // namespace

int CompareListTexts(std::u16string_view a, std::u16string_view b) {
    if (const int r = CompareFolded(a, b); r != 0) return r;
    return Compare3(a.compare(b), 0);
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char16_t p, char16_t t) { return FoldUnit(p) == FoldUnit(t); });
}

}  // namespace gyrola::device
