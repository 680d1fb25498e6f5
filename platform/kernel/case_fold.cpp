#include "kernel/case_fold.h"

namespace gyrola::device {

namespace {

// A run of letters whose capitals sit at one parity and whose small letters follow each.
constexpr char16_t PairedLower(char16_t c, char16_t first, char16_t last) {
    if (c < first || c > last) return 0;
    return ((c - first) % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
}

// A run of capitals whose small letters lie at a fixed distance.
constexpr char16_t ShiftedLower(char16_t c, char16_t first, char16_t last, int delta) {
    if (c < first || c > last) return 0;
    return static_cast<char16_t>(c + delta);
}

struct Shift {
    char16_t first;
    char16_t last;
    int delta;
};

struct Pairs {
    char16_t first;  // the first capital of the run
    char16_t last;
};

constexpr Shift kShifts[] = {
    {0x00C0, 0x00D6, 32}, {0x00D8, 0x00DE, 32}, {0x0388, 0x038A, 37}, {0x038E, 0x038F, 63},
    {0x0391, 0x03A1, 32}, {0x03A3, 0x03AB, 32}, {0x0400, 0x040F, 80}, {0x0410, 0x042F, 32},
    {0x0531, 0x0556, 48}, {0x2160, 0x216F, 16}, {0x24B6, 0x24CF, 26}, {0xFF21, 0xFF3A, 32},
};

constexpr Pairs kPairs[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177}, {0x0179, 0x017E},
    {0x01CD, 0x01DC}, {0x01DE, 0x01EF}, {0x01F8, 0x021F}, {0x0222, 0x0233}, {0x0460, 0x0481},
    {0x048A, 0x04BF}, {0x04C1, 0x04CE}, {0x04D0, 0x052F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF},
};

constexpr char16_t SingleLower(char16_t c) {
    switch (c) {
        case 0x0130:
            return u'i';  // capital I with dot above
        case 0x0178:
            return 0x00FF;  // capital Y with diaeresis
        case 0x017F:
            return u's';  // long s
        case 0x0386:
            return 0x03AC;  // Greek capital alpha with tonos
        case 0x038C:
            return 0x03CC;  // Greek capital omicron with tonos
        case 0x03C2:
            return 0x03C3;  // Greek final sigma
        case 0x04C0:
            return 0x04CF;  // Cyrillic palochka
        case 0x1E9E:
            return 0x00DF;  // capital sharp s
        default:
            return 0;
    }
}

}  // namespace

char16_t FoldNonAscii(char16_t c) {
    if (const char16_t single = SingleLower(c)) return single;
    for (const Shift& s : kShifts) {
        if (const char16_t lower = ShiftedLower(c, s.first, s.last, s.delta)) return lower;
    }
    for (const Pairs& p : kPairs) {
        if (const char16_t lower = PairedLower(c, p.first, p.last)) return lower;
    }
    return c;
}

std::u16string FoldText(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = FoldUnit(c);
    return out;
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const char16_t x = FoldUnit(a[i]);
        const char16_t y = FoldUnit(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace gyrola::device
