/*
 * Reads and writes the resume record as lines of text: a fixed first line, "name=value" lines, and
 * a fixed last line. Reading takes the whole file into memory, converts it to UTF-16 and parses it
 * in one pass, collecting a bit for each field so that a lacking one shows at the end. Writing
 * builds the whole text first, puts it in a temporary file and moves that over the old record.
 * After RESUME_READ the caller owns the order block and frees it with LocalFree; after the other
 * results there is none.
 */
#include "playback/resume_record.h"

namespace {

constexpr LPCWSTR FIRST_LINE = u"Gyrola resume 1";
constexpr LPCWSTR LAST_LINE = u"end";
constexpr DWORD MAX_RECORD_BYTES = 1 << 20;
constexpr int NUMBER_CAPACITY = 12;  // a non-negative int and a space, with room to spare

int* AllocInts(int count) {
    return static_cast<int*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(count) * sizeof(int)));
}

// A whole non-negative decimal number of at most nine digits, so that it fits an int.
bool ParseNumber(LPCWSTR text, int length, int* value) {
    if (length < 1 || length > 9) return false;
    int number = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        number = number * 10 + (text[i] - u'0');
    }
    *value = number;
    return true;
}

// The numbers of `text`, separated by single spaces, into a new block. False when one is not
// a number or there are none.
bool ParseOrder(LPCWSTR text, int length, ResumeRecord* record) {
    int count = length > 0 ? 1 : 0;
    // One number more than there are spaces: "4 0 12" has two spaces and gets room for three. Two
    // spaces in a row leave an empty piece between them, which ParseNumber refuses.
    for (int i = 0; i < length; ++i) count += text[i] == u' ';
    if (count == 0) return false;
    int* order = AllocInts(count);
    if (!order) return false;
    int filled = 0;
    int start = 0;
    // Runs one step past the last unit, so that the end of the text closes the last number as a
    // space closes the others.
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != u' ') continue;
        if (!ParseNumber(text + start, i - start, &order[filled])) {
            LocalFree(order);
            return false;
        }
        ++filled;
        start = i + 1;
    }
    // Handed over only once every number has parsed, so a failure here leaves the record with no
    // block to free.
    record->order = order;
    record->count = count;
    return true;
}

// Refuses an empty text, and one that would not fit with its terminator: a path cut short would
// name something else.
bool CopyField(LPWSTR field, LPCWSTR text, int length) {
    return length > 0 && length < PATH_CAPACITY &&
           SUCCEEDED(StringCchCopyNW(field, PATH_CAPACITY, text, static_cast<size_t>(length)));
}

// One "name=value" line into the record; a name it does not know is passed over. Sets the
// bit of each field it fills in `*seen`.
bool ParseLine(LPCWSTR line, int length, ResumeRecord* record, int* seen) {
    // The first "=" splits the line, so a value may hold more of them: "file=a=b.mp3" names the
    // file "a=b.mp3".
    int equals = 0;
    while (equals < length && line[equals] != u'=') ++equals;
    if (equals == length) return false;
    LPCWSTR value = line + equals + 1;
    const int valueLength = length - equals - 1;
    // The lengths must agree first, since the comparison looks at `equals` units only: without
    // that, "fi=" would pass for "file". Upper and lower case count as the same.
    const auto is = [&](LPCWSTR name) {
        return lstrlenW(name) == equals && _wcsnicmp(line, name, static_cast<size_t>(equals)) == 0;
    };
    int number = 0;
    // Each bit is set before its value is checked. That does no harm, because a bad value returns
    // false and ends the whole parse.
    if (is(u"folder")) {
        *seen |= 1;
        return CopyField(record->folder, value, valueLength);
    }
    if (is(u"file")) {
        *seen |= 2;
        return CopyField(record->file, value, valueLength);
    }
    if (is(u"order")) {
        *seen |= 4;
        // A second order line is refused, as its block would replace the pointer to the first one
        // and leak it. For the other fields a repeated line overwrites the earlier value.
        return !record->order && ParseOrder(value, valueLength, record);
    }
    if (is(u"position")) {
        *seen |= 8;
        return ParseNumber(value, valueLength, &record->position);
    }
    if (is(u"ms")) {
        *seen |= 16;
        return ParseNumber(value, valueLength, &record->ms);
    }
    if (is(u"paused")) {
        *seen |= 32;
        if (!ParseNumber(value, valueLength, &number) || number > 1) return false;
        record->paused = number;
        return true;
    }
    return true;
}

// The record's lines, the first and last as they must be, every field there and in range.
bool ParseRecord(LPCWSTR text, ResumeRecord* record) {
    int seen = 0;
    int lineNumber = 0;
    bool ended = false;
    LPCWSTR line = text;
    while (*line) {
        int length = 0;
        while (line[length] && line[length] != u'\n') ++length;
        if (line[length] != u'\n' || ended) return false;  // a torn last line, or one past the end
        if (lineNumber == 0) {
            if (length != lstrlenW(FIRST_LINE) ||
                _wcsnicmp(line, FIRST_LINE, static_cast<size_t>(length)) != 0) {
                return false;
            }
        } else if (length == lstrlenW(LAST_LINE) &&
                   _wcsnicmp(line, LAST_LINE, static_cast<size_t>(length)) == 0) {
            ended = true;
        } else if (!ParseLine(line, length, record, &seen)) {
            return false;
        }
        ++lineNumber;
        // Steps over the newline too, which the check above has shown to be there, so the walk
        // cannot pass the terminator.
        line += length + 1;
    }
    // 63 is 1 + 2 + 4 + 8 + 16 + 32, all six fields; a record without its position ends at 55 and
    // is refused. The position must lie below the count because callers index the order with it.
    return ended && seen == 63 && record->position < record->count;
}

void AppendNumber(LPWSTR text, size_t capacity, int number, LPCWSTR after) {
    WCHAR digits[NUMBER_CAPACITY];
    StringCchPrintfW(digits, NUMBER_CAPACITY, u"%d", number);
    StringCchCatW(text, capacity, digits);
    StringCchCatW(text, capacity, after);
}

}  // namespace

ResumeReadResult ReadResumeRecord(LPCWSTR path, ResumeRecord* record) {
    // Cleared first, so that the cleanup at the end can tell whether an order line allocated a
    // block. The text fields and numbers are left as the caller set them until a line fills them.
    record->order = nullptr;
    record->count = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return RESUME_NONE;
    const DWORD size = GetFileSize(file, nullptr);
    char* bytes = size <= MAX_RECORD_BYTES
                      ? static_cast<char*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(size) + 1))
                      : nullptr;
    DWORD read = 0;
    const bool whole = bytes && ReadFile(file, bytes, size, &read, nullptr) && read == size;
    CloseHandle(file);
    if (!whole) {
        if (bytes) LocalFree(bytes);
        // A file over the limit counts as damaged, and the caller moves it aside. A failed
        // allocation or read says nothing about the contents, so it is reported as no record and
        // the file stays where it is.
        return size > MAX_RECORD_BYTES ? RESUME_DAMAGED : RESUME_NONE;
    }
    bytes[size] = 0;
    // One UTF-16 unit per byte at most, and the terminator.
    auto* text = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (size + 1) * sizeof(WCHAR)));
    // The length takes in the zero byte set above, so the converted text comes out terminated, as
    // ParseRecord needs. An empty file becomes an empty text, which lacks the last line and is
    // damaged.
    const bool converted = text && MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size) + 1,
                                                       text, static_cast<int>(size) + 1) > 0;
    LocalFree(bytes);
    const bool parsed = converted && ParseRecord(text, record);
    if (text) LocalFree(text);
    if (parsed) return RESUME_READ;
    // The order line may have parsed well before a later line failed, so its block can still be
    // held here.
    if (record->order) LocalFree(record->order);
    record->order = nullptr;
    return RESUME_DAMAGED;
}

int WriteResumeRecord(LPCWSTR path, const ResumeRecord& record) {
    // The order's numbers, the two names and the fixed lines.
    const size_t capacity =
        static_cast<size_t>(record.count) * NUMBER_CAPACITY + 3 * PATH_CAPACITY + 128;
    // The capacity counts twelve units for each number, which needs eleven at most: ten digits and
    // the separator.
    auto* text = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, capacity * sizeof(WCHAR)));
    if (!text) return 0;
    StringCchPrintfW(text, capacity, u"%s\nfolder=%s\norder=", FIRST_LINE, record.folder);
    // An order of 4, 0, 12 is written as "order=4 0 12", the single-space form that ParseOrder
    // splits. The count must be at least 1, since the line's newline comes with the last number;
    // SaveResumePoint sees to that.
    for (int i = 0; i < record.count; ++i) {
        AppendNumber(text, capacity, record.order[i], i + 1 < record.count ? u" " : u"\n");
    }
    StringCchCatW(text, capacity, u"position=");
    AppendNumber(text, capacity, record.position, u"\nfile=");
    StringCchCatW(text, capacity, record.file);
    StringCchCatW(text, capacity, u"\nms=");
    AppendNumber(text, capacity, record.ms, u"\npaused=");
    AppendNumber(text, capacity, record.paused ? 1 : 0, u"\n");
    StringCchCatW(text, capacity, LAST_LINE);
    StringCchCatW(text, capacity, u"\n");

    // Each unit takes at most three bytes in the ANSI code page (UTF-8).
    const int byteCapacity = lstrlenW(text) * 3 + 1;
    char* bytes = static_cast<char*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(byteCapacity)));
    // With -1 as the source length the terminator is converted and counted as well, which is why
    // the size written below is one less. A failed conversion gives 0, and then no file is
    // touched.
    const int length =
        bytes ? WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, byteCapacity, nullptr, nullptr) : 0;
    LocalFree(text);
    WCHAR temporary[PATH_CAPACITY];
    int done = 0;
    if (length > 0 && SUCCEEDED(StringCchCopyW(temporary, PATH_CAPACITY, path)) &&
        SUCCEEDED(StringCchCatW(temporary, PATH_CAPACITY, u".tmp"))) {
        HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            const DWORD size = static_cast<DWORD>(length - 1);  // without the terminator
            // Flushed before the move, so that the new contents are on the disk before the
            // record's name refers to them.
            const bool whole = WriteFile(file, bytes, size, &written, nullptr) && written == size &&
                               FlushFileBuffers(file);
            // Closed before the move: the file was opened without sharing, and a rename would fail
            // while the handle is open.
            CloseHandle(file);
            done = whole && MoveFileExW(temporary, path,
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                       ? 1
                       : 0;
            // The old record is still in place after a failure; only the unfinished copy goes.
            if (!done) DeleteFileW(temporary);
        }
    }
    if (bytes) LocalFree(bytes);
    return done;
}
