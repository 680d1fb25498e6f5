// Bounded wide-string helpers: StringCch*, lstrlenW, lstrcmpW, lstrcmpiW and _wcsnicmp.
#include "win/strsafe.h"

#include <cstdarg>
#include <string>
#include <string_view>

#include "kernel/case_fold.h"

namespace gyrola::device {
namespace {

// Bounds every write by a capacity counted in UTF-16 units, terminator included, and reports a
// result that had to be cut. Copying and appending both end in CopyBounded, while formatting goes
// through a BoundedWriter, which keeps the part that fits and must be finished to get its
// terminator. The public calls check pointers and capacity before either helper runs, because both
// need room for at least one unit. The comparisons and lstrlenW take no capacity and accept null
// instead.
constexpr std::size_t kMaxCch = 2147483647;
// As a count this is never reached, so only the source's terminator or the capacity ends the copy.
constexpr std::size_t kUnbounded = ~std::size_t{0};

bool ValidCapacity(std::size_t capacity) {
    return capacity > 0 && capacity <= kMaxCch;
}

// Copies at most `count` units of `src` (stopping at its terminator) into `dst`, which holds
// `capacity` units, and terminates it. Truncation is reported.
HRESULT CopyBounded(LPWSTR dst, std::size_t capacity, LPCWSTR src, std::size_t count) {
    std::size_t i = 0;
    // One unit stays reserved for the terminator, and `i < count` is tested before `src[i]`, so a
    // source of exactly `count` units needs no terminator.
    while (i + 1 < capacity && i < count && src[i] != 0) {
        dst[i] = src[i];
        ++i;
    }
    dst[i] = 0;
    // Stopping at `count` is not truncation. With capacity 4, "abcd" is stored as "abc" and
    // reported when count is 10, but gives S_OK when count is 3.
    const bool truncated = i < count && src[i] != 0;
    return truncated ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

// Collects formatted output into a bounded buffer, remembering whether anything was dropped.
class BoundedWriter {
  public:
    BoundedWriter(LPWSTR dst, std::size_t capacity) : dst_(dst), capacity_(capacity) {}
    void Put(char16_t c) {
        // `length_` never passes `capacity_ - 1`, so Finish has a unit left for the terminator;
        // once full, later units are dropped and the text stays a plain prefix.
        if (length_ + 1 < capacity_) {
            dst_[length_++] = c;
        } else {
            truncated_ = true;
        }
    }
    void Put(std::u16string_view text, std::size_t width, bool left) {
        // The width is a minimum: "42" in width 5 gets three spaces, while a longer text is
        // written whole.
        const std::size_t pad = width > text.size() ? width - text.size() : 0;
        if (!left) PutRepeated(u' ', pad);
        for (const char16_t c : text) Put(c);
        if (left) PutRepeated(u' ', pad);
    }
    HRESULT Finish() {
        dst_[length_] = 0;
        return truncated_ ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
    }

  private:
    void PutRepeated(char16_t c, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Put(c);
    }
    LPWSTR dst_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    bool truncated_ = false;
};

// `long long` holds the whole range of both int and unsigned, so %d and %u can share this.
std::u16string Decimal(long long value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

int Sign(int difference) {
    return (difference > 0) - (difference < 0);
}

}  // namespace
}  // namespace gyrola::device

using namespace gyrola::device;

HRESULT StringCchCopyW(LPWSTR dst, size_t capacity, LPCWSTR src) {
    // A valid capacity is at most kMaxCch, so the capacity always ends the copy before this count
    // does.
    return StringCchCopyNW(dst, capacity, src, kMaxCch);
}

HRESULT StringCchCopyNW(LPWSTR dst, size_t capacity, LPCWSTR src, size_t count) {
    if (!dst || !ValidCapacity(capacity)) return STRSAFE_E_INVALID_PARAMETER;
    // The capacity is known to be good here, so the destination can be left as an empty text; the
    // check above must not write at all.
    if (!src || count > kMaxCch) {
        dst[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    return CopyBounded(dst, capacity, src, count);
}

HRESULT StringCchCatW(LPWSTR dst, size_t capacity, LPCWSTR src) {
    size_t length = 0;
    if (!dst || FAILED(StringCchLengthW(dst, capacity, &length))) {
        return STRSAFE_E_INVALID_PARAMETER;  // the destination is not a text of this capacity
    }
    if (!src) return STRSAFE_E_INVALID_PARAMETER;
    // `length` is below `capacity`, so at least one unit remains. With "abc" in a capacity of 8,
    // five units are left: four for text and one for the terminator.
    return CopyBounded(dst + length, capacity - length, src, kUnbounded);
}

HRESULT StringCchLengthW(LPCWSTR text, size_t capacity, size_t* length) {
    if (length) *length = 0;
    if (!text || !ValidCapacity(capacity)) return STRSAFE_E_INVALID_PARAMETER;
    for (size_t i = 0; i < capacity; ++i) {
        if (text[i] == 0) {
            if (length) *length = i;
            return S_OK;
        }
    }
    // No terminator within `capacity` units is an error, and `*length` stays 0.
    return STRSAFE_E_INVALID_PARAMETER;
}

HRESULT StringCchPrintfW(LPWSTR dst, size_t capacity, LPCWSTR format, ...) {
    if (!dst || !ValidCapacity(capacity)) return STRSAFE_E_INVALID_PARAMETER;
    if (!format) {
        dst[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    BoundedWriter out(dst, capacity);
    va_list args;
    va_start(args, format);
    for (LPCWSTR p = format; *p; ++p) {
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        // `start` keeps the percent sign's place so that an unknown conversion can be copied from
        // its beginning.
        const LPCWSTR start = p++;
        const bool left = *p == u'-';
        if (left) ++p;
        std::size_t width = 0;
        while (*p >= u'0' && *p <= u'9') width = width * 10 + (*p++ - u'0');
        switch (*p) {
            case u'd':
                out.Put(Decimal(va_arg(args, int)), width, left);
                break;
            case u'u':
                out.Put(Decimal(va_arg(args, unsigned)), width, left);
                break;
            case u'c': {
                const char16_t c = static_cast<char16_t>(va_arg(args, int));
                out.Put(std::u16string_view(&c, 1), width, left);
                break;
            }
            case u's': {
                const LPCWSTR text = va_arg(args, LPCWSTR);
                out.Put(text ? std::u16string_view(text) : u"(null)", width, left);
                break;
            }
            case u'%':
                out.Put(u'%');
                break;
            default:
                // Not a conversion this device offers: copied as it stands, taking no argument.
                for (LPCWSTR q = start; q <= p && *q; ++q) out.Put(*q);
                // The format ended inside a conversion. For "50%", `p` is on the terminator;
                // stepping back lets the loop's `++p` land on it again and stop instead of reading
                // beyond it.
                if (*p == 0) --p;
                break;
        }
    }
    va_end(args);
    return out.Finish();
}

int lstrlenW(LPCWSTR text) {
    return text ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
}

// Both comparisons are by code unit (after folding, for lstrcmpiW); the device's comparisons
// follow its locale's sort order instead.
int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    // Null sorts before any text, and two nulls are equal.
    if (!a || !b) return Sign((a != nullptr) - (b != nullptr));
    return Sign(std::u16string_view(a).compare(b));
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) return Sign((a != nullptr) - (b != nullptr));
    return CompareIgnoringCase(a, b);
}

int _wcsnicmp(LPCWSTR a, LPCWSTR b, size_t count) {
    if (!a || !b) return Sign((a != nullptr) - (b != nullptr));
    for (size_t i = 0; i < count; ++i) {
        const char16_t x = FoldUnit(a[i]);
        const char16_t y = FoldUnit(b[i]);
        if (x != y) return static_cast<int>(x) - static_cast<int>(y);
        // The units are equal here, so a zero means both texts ended together; going on would read
        // past their terminators.
        if (x == 0) return 0;
    }
    return 0;
}
