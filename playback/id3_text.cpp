#include "playback/id3_text.h"

#include "playback/artist_list.h"
#include "shell/app_state.h"

namespace {

constexpr DWORD MAX_UNITS = TEXT_CAPACITY - 1;
// A UTF-8 text of this many bytes holds at least MAX_UNITS whole units before a sequence cut at
// its end: converting no more than that keeps the conversion buffer small.
constexpr DWORD MAX_UTF8_BYTES = 4 * MAX_UNITS;

constexpr BYTE ENCODING_LATIN = 0;    // code page 1252 on the device
constexpr BYTE ENCODING_UTF16 = 1;    // a byte-order mark, then UTF-16
constexpr BYTE ENCODING_UTF16BE = 2;  // UTF-16 big-endian, no mark
constexpr BYTE ENCODING_UTF8 = 3;

DWORD LengthToNul(const BYTE* text, DWORD length) {
    DWORD n = 0;
    while (n < length && text[n] != 0) ++n;
    return n;
}

}  // namespace

void SetTagText8(LPWSTR field, const BYTE* text, DWORD length, UINT codePage) {
    const DWORD bytes = LengthToNul(text, length);
    field[0] = 0;
    if (bytes == 0) return;
    WCHAR wide[MAX_UTF8_BYTES];
    const int converted = MultiByteToWideChar(
        codePage, codePage == CP_UTF8 ? 0 : MB_PRECOMPOSED, reinterpret_cast<LPCSTR>(text),
        static_cast<int>(bytes < MAX_UTF8_BYTES ? bytes : MAX_UTF8_BYTES), wide,
        static_cast<int>(MAX_UTF8_BYTES));
    const DWORD units = converted > 0 ? static_cast<DWORD>(converted) : 0;
    const DWORD kept = units < MAX_UNITS ? units : MAX_UNITS;
    for (DWORD i = 0; i < kept; ++i) field[i] = wide[i];
    field[kept] = 0;
}

void SetTagText16(LPWSTR field, const BYTE* text, DWORD units, bool bigEndian) {
    const DWORD limit = units < MAX_UNITS ? units : MAX_UNITS;
    DWORD i = 0;
    for (; i < limit; ++i) {
        const BYTE first = text[2 * i];
        const BYTE second = text[2 * i + 1];
        const WCHAR unit = bigEndian ? static_cast<WCHAR>((first << 8) | second)
                                     : static_cast<WCHAR>((second << 8) | first);
        if (unit == 0) break;
        field[i] = unit;
    }
    field[i] = 0;
}

bool SetFrameText(LPWSTR field, const BYTE* data, DWORD size) {
    if (size == 0) return false;
    const BYTE* text = data + 1;
    const DWORD length = size - 1;
    switch (data[0]) {
        case ENCODING_LATIN:
            SetTagText8(field, text, length, 1252);
            return true;
        case ENCODING_UTF16:
            if (length < 2) return false;  // no room for the byte-order mark
            SetTagText16(field, text + 2, (length - 2) / 2, text[0] == 0xFE);
            return true;
        case ENCODING_UTF16BE:
            SetTagText16(field, text, length / 2, true);
            return true;
        case ENCODING_UTF8:
            SetTagText8(field, text, length, CP_UTF8);
            return true;
        default:
            return false;
    }
}

void SetFrameValues(LPWSTR list, BYTE* data, DWORD size) {
    if (size == 0 || data[0] > ENCODING_UTF8) return;
    const BYTE encoding = data[0];
    const DWORD unit = encoding == ENCODING_UTF16 || encoding == ENCODING_UTF16BE ? 2 : 1;
    ClearArtists(list);
    WCHAR value[TEXT_CAPACITY];
    for (DWORD start = 1; start < size;) {
        DWORD end = start;
        while (end + unit <= size && (data[end] != 0 || (unit == 2 && data[end + 1] != 0))) {
            end += unit;
        }
        // Each value is converted as a frame of its own: the encoding byte stands for a moment
        // on the byte before it, the last of the separator.
        BYTE* const lead = data + start - 1;
        const BYTE kept = *lead;
        *lead = encoding;
        if (SetFrameText(value, lead, end - start + 1)) AppendArtist(list, value);
        *lead = kept;
        start = end + unit;
    }
}
