#include "playback/id3_frames.h"

#include <cstring>

#include "playback/id3_text.h"

namespace {

constexpr BYTE TAG_UNSYNCHRONISED = 0x80;    // header flags
constexpr BYTE TAG_EXTENDED_HEADER = 0x40;   // header flags, from version 3
constexpr BYTE FRAME_UNSYNCHRONISED = 0x02;  // second frame flags byte, version 4
constexpr BYTE FRAME_DATA_LENGTH = 0x01;     // second frame flags byte, version 4
constexpr DWORD DATA_LENGTH_SIZE = 4;

// The frame layout of one major version: id and header sizes and the ids of the four texts
// in the order of TrackTags.
struct FrameLayout {
    DWORD idSize;
    DWORD headerSize;
    const char* ids[4];
};

constexpr FrameLayout LAYOUT_V22 = {3, 6, {"TT2", "TP1", "TAL", "TCO"}};
constexpr FrameLayout LAYOUT_V23 = {4, 10, {"TIT2", "TPE1", "TALB", "TCON"}};

struct Walk {
    BYTE* tag;                  // the tag from its header on
    DWORD length;               // bytes of the tag in memory, after any tag-wide resynchronisation
    BYTE major;                 // the header's major version, 2 and up
    const FrameLayout* layout;  // of version 2.2, or of 2.3 and later
};

DWORD BigEndian(const BYTE* bytes, DWORD count) {
    DWORD value = 0;
    for (DWORD i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

DWORD Syncsafe(const BYTE* bytes) {
    DWORD value = 0;
    for (DWORD i = 0; i < 4; ++i) value = (value << 7) | (bytes[i] & 0x7F);
    return value;
}

// Undoes unsynchronisation in place: each FF 00 becomes FF. Returns the length left.
DWORD Resynchronise(BYTE* data, DWORD length) {
    DWORD out = 0;
    for (DWORD in = 0; in < length; ++in) {
        data[out++] = data[in];
        if (data[in] == 0xFF && in + 1 < length && data[in + 1] == 0) ++in;
    }
    return out;
}

bool IsFrameId(const Walk& walk, DWORD at) {
    if (at > walk.length || walk.length - at < walk.layout->idSize) return false;
    for (DWORD i = 0; i < walk.layout->idSize; ++i) {
        const BYTE c = walk.tag[at + i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Whether a frame whose data begins at `from` and holds `size` bytes is followed by another
// frame, by padding or by the end of the tag.
bool LandsWell(const Walk& walk, DWORD from, DWORD size) {
    if (size > walk.length - from) return false;
    const DWORD next = from + size;
    return next == walk.length || walk.tag[next] == 0 || IsFrameId(walk, next);
}

// The data size of the frame at `at`, whose header lies within the tag. Version 4 stores it
// syncsafe; taggers that wrote it plain are told apart by where each reading leads.
DWORD FrameSize(const Walk& walk, DWORD at) {
    const BYTE* sizeBytes = walk.tag + at + walk.layout->idSize;
    if (walk.major == 2) return BigEndian(sizeBytes, 3);
    const DWORD plain = BigEndian(sizeBytes, 4);
    if (walk.major < 4) return plain;
    const DWORD syncsafe = Syncsafe(sizeBytes);
    const DWORD from = at + walk.layout->headerSize;
    if (syncsafe != plain && !LandsWell(walk, from, syncsafe) && LandsWell(walk, from, plain)) {
        return plain;
    }
    return syncsafe;
}

LPWSTR FieldFor(const Walk& walk, DWORD at, TrackTags* tags) {
    LPWSTR fields[4] = {tags->title, tags->artist, tags->album, tags->genre};
    for (int i = 0; i < 4; ++i) {
        if (std::memcmp(walk.tag + at, walk.layout->ids[i], walk.layout->idSize) == 0) {
            return fields[i];
        }
    }
    return nullptr;
}

// Converts the text of the frame at `at` into its field, and every value of it into `values`
// when given. In version 4 a frame may be unsynchronised on its own and may carry a
// data-length indicator before its text.
void TakeFrame(const Walk& walk, DWORD at, DWORD size, LPWSTR field, LPWSTR values) {
    BYTE* data = walk.tag + at + walk.layout->headerSize;
    if (walk.major >= 4) {
        const BYTE flags = walk.tag[at + walk.layout->headerSize - 1];  // the second byte
        if (flags & FRAME_UNSYNCHRONISED) size = Resynchronise(data, size);
        if (flags & FRAME_DATA_LENGTH) {
            if (size < DATA_LENGTH_SIZE) return;
            data += DATA_LENGTH_SIZE;
            size -= DATA_LENGTH_SIZE;
        }
    }
    SetFrameText(field, data, size);
    if (values) SetFrameValues(values, data, size);
}

// Where the first frame starts: after the extended header when the header announces one,
// unless a frame id stands right after the header (the flag was set without a header).
DWORD FirstFrame(const Walk& walk, BYTE flags) {
    const DWORD at = ID3V2_HEADER_SIZE;
    if (walk.major < 3 || !(flags & TAG_EXTENDED_HEADER) || IsFrameId(walk, at)) return at;
    if (walk.length - at < 4) return walk.length;
    // Version 3 counts the bytes after the size field, version 4 the whole extended header.
    if (walk.major == 3) {
        const DWORD size = BigEndian(walk.tag + at, 4);
        return size < walk.length - at - 4 ? at + 4 + size : walk.length;
    }
    const DWORD size = Syncsafe(walk.tag + at);
    return size < walk.length - at ? at + size : walk.length;
}

}  // namespace

void ReadId3v2Frames(BYTE* tag, DWORD length, TrackTags* tags, LPWSTR artists) {
    if (length < ID3V2_HEADER_SIZE) return;
    const BYTE major = tag[3];
    const BYTE flags = tag[5];
    if (major < 2) return;
    // Before version 4 the header flag means the whole tag after the header is unsynchronised.
    if (major < 4 && (flags & TAG_UNSYNCHRONISED)) {
        length =
            ID3V2_HEADER_SIZE + Resynchronise(tag + ID3V2_HEADER_SIZE, length - ID3V2_HEADER_SIZE);
    }
    const Walk walk = {tag, length, major, major == 2 ? &LAYOUT_V22 : &LAYOUT_V23};
    const DWORD headerSize = walk.layout->headerSize;
    for (DWORD at = FirstFrame(walk, flags); at < length;) {
        if (length - at < headerSize) break;
        const DWORD size = FrameSize(walk, at);
        if (size == 0 || size > length - at - headerSize) break;
        if (LPWSTR field = FieldFor(walk, at, tags)) {
            TakeFrame(walk, at, size, field, field == tags->artist ? artists : nullptr);
        }
        at += headerSize + size;
    }
}
